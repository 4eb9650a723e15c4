#pragma once
// The synchroniser's main window. For now it carries its caption; the window's grid, timers,
// tray icon and alerts join it as the synchroniser grows.
#include <QWidget>
#include <string>

class TFInterfaceSincronizador : public QWidget {
public:
    // The caption is "Sincronizador Mirvano ECF/Mirvano WEB " followed by the build string.
    explicit TFInterfaceSincronizador(const std::string& versao, QWidget* parent = nullptr);
    static std::string Titulo(const std::string& versao);
};
