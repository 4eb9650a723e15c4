#pragma once
// Small builders and readers the hand-laid dialogs share: named controls placed at fixed
// coordinates, and the field reads and focus moves their checks use.
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace plat::qt::formulario {

// Message boxes through the message service.
void Aviso(const std::string& texto);
void Informa(const std::string& texto);

// Focus only where a click could put it.
void Foca(QWidget* w);

std::string Texto(const QLineEdit* e);
std::string Aparado(const QLineEdit* e);
bool EmBranco(const QLineEdit* e);

QLabel* Rotulo(const char* nome, const char* texto, QWidget* pai, int x, int y, int w);
QLineEdit* Edit(const char* nome, QWidget* pai, int x, int y, int w);
// Enter moves between controls in these dialogs: no button is clicked by it.
QPushButton* Botao(const char* nome, const char* texto, QWidget* pai, int x, int y, int w);

// Shows a page without running the page change's own checks.
void MostraPagina(QTabWidget* abas, QWidget* pagina);

} // namespace plat::qt::formulario
