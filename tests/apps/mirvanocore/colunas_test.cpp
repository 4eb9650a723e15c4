// Every screen the core program registers (its modules, its menu entries and the windows the
// customer screen opens), opened offscreen: an edit bound to a text column takes no more characters
// than the column holds, so what a clerk types is stored whole or refused while typing, never cut
// on the way into the base. An edit is bound to the column of its own name (without the "edt" or
// "ed" of the older forms) in the table of the screen that most of its edits are named after, or
// in another table of the base when no table of the screen has that column; the few edits named
// otherwise are listed with their columns, and those named like a column they are not stored in
// with the reason.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "backoffice/customers/ui/fcadclie.h"
#include "backoffice/customers/ui/vizinhos.h"
#include "backoffice/selections/ui/filtrocl.h"
#include "core/ui/menuprin.h"
#include "platform/qt/telefone.h"
#include "modulosmirvanocore.h"
#include "platform/qt/edits.h"
#include "platform/qt/qttext.h"
#include "platform/text/text.h"
#include "percurso.h"
#include "sessaodemo.h"

namespace {

using mvtest::Nome;

QApplication& AppDasColunas() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char nome[] = "mirvanocore_colunas_test";
    static char* argv[] = {nome, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// The most characters an edit hands on: a masked one its mask's value, a phone field its digits (the
// screens store a phone's digits alone), a plain one its limit.
int Capacidade(const QLineEdit& e) {
    if (const QVariant d = e.property(plat::qt::kPropriedadeDigitos); d.isValid()) return d.toInt();
    if (const auto* m = dynamic_cast<const plat::qt::MaskedEdit*>(&e); m && m->Mask().Slots() > 0)
        return m->Mask().SaveLiterals() ? m->Mask().Slots() : m->Mask().EditableCount();
    return e.maxLength();
}

// The names a column may have for an edit of this name.
std::vector<std::string> NomesDeColuna(const std::string& objeto) {
    std::vector<std::string> v{plat::UpperCase(objeto)};
    for (const char* prefixo : {"EDT", "ED", "TXT"}) {
        const std::string n = plat::UpperCase(objeto);
        if (n.size() > std::string(prefixo).size() + 1 && n.rfind(prefixo, 0) == 0) v.push_back(n.substr(std::string(prefixo).size()));
    }
    return v;
}

// Edits whose column has another name.
const std::map<std::string, std::pair<std::string, std::string>> kColunasDeOutroNome = {
    {"FCadClie.InscMun", {"CLIENTE", "INSCMUNICIPAL"}},
    {"FCadClie.DocEstrangeiro", {"CLIENTE", "DOCUMENTOESTRANGEIRO"}},
    {"FCadClie.edtSUFRAMA", {"CLIENTE", "INSCRICAOSUFRAMA"}},
    {"FCadClie.CodTipoPes", {"CLIENTE", "PESSOA_FJ"}},
    {"FCadClie.CartaoCredito1", {"CLIENTE", "CARTAO1"}},
    {"FCadClie.CartaoCredito2", {"CLIENTE", "CARTAO2"}},
    {"FCadClie.VencCartao1", {"CLIENTE", "VENCIMENTO1"}},
    {"FCadClie.VencCartao2", {"CLIENTE", "VENCIMENTO2"}},
    {"frmProdutosNaoDisponiveis.Fone", {"SOL_PROD_IND_C", "TEL_CLIENTE"}},
    {"frmProdutosNaoDisponiveis.celular", {"SOL_PROD_IND_C", "CEL_CLIENTE"}},
    {"frmProdutosNaoDisponiveis.email", {"SOL_PROD_IND_C", "EMAIL_CLIENTE"}},
};

// Edits named like a column they are not stored in, and why.
const std::map<std::string, const char*> kNaoGravados = {
    {"CadCid.edtEndereco", "the spreadsheet to import"},
    {"FCdVende.Vendedor", "the search text"},
    {"FCdVende.HoraIni", "stored without its colons: six digits"},
    {"FCdVende.HoraFim", "stored without its colons: six digits"},
    {"FrmLancamentoDeTrocas.edCodCliente", "a code looked up; the row found gives the stored code"},
    {"FrmLancamentoDeTrocas.edCodVendedor", "a code looked up; the row found gives the stored code"},
    {"FrmLancamentoDeTrocas.edtCodMotivo", "the exchange's reason, not a collection fee's"},
    {"FrmLancamentoDeTrocas.edtNumSerie", "a filter of the search"},
};

class ColunasDasTelas : public SessaoDemo {
protected:
    // Table -> column -> characters it holds (0: not a text column).
    std::map<std::string, std::map<std::string, int>> colunas_;

    void SetUp() override {
        AppDasColunas();
        SessaoDemo::SetUp();
        plat::db::Query q(*con);
        q.SetSQL("SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), "
                 "IIF(F.RDB$FIELD_TYPE IN (14, 37), COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH), 0) "
                 "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                 "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                 "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL");
        for (q.Open(); !q.Eof(); q.Next())
            colunas_[q.Fields(0).AsString()][q.Fields(1).AsString()] = static_cast<int>(q.Fields(2).AsInteger());
    }

    // What is wrong with the edits of one screen.
    std::vector<std::string> Verifica(QWidget& tela, const std::string& nome) {
        std::vector<QLineEdit*> edits;
        for (QLineEdit* e : tela.findChildren<QLineEdit*>())
            if (!e->isReadOnly() && !e->objectName().isEmpty()) edits.push_back(e);
        // The tables of the screen: by how many of its edits are named after their columns.
        std::map<std::string, int> pontos;
        for (QLineEdit* e : edits)
            for (const auto& [tabela, cols] : colunas_)
                for (const std::string& c : NomesDeColuna(plat::qt::FromQString(e->objectName())))
                    if (cols.count(c)) {
                        ++pontos[tabela];
                        break;
                    }
        std::vector<std::string> falhas;
        for (QLineEdit* e : edits) {
            const std::string campo = nome + "." + plat::qt::FromQString(e->objectName());
            if (kNaoGravados.count(campo)) continue;
            // The best table of the screen that has the column.
            std::string tabela, coluna;
            int melhor = 1;  // a table only one edit is named after is no table of the screen
            for (const std::string& c : NomesDeColuna(plat::qt::FromQString(e->objectName())))
                for (const auto& [t, cols] : colunas_)
                    if (cols.count(c) && pontos[t] > melhor) {
                        melhor = pontos[t];
                        tabela = t;
                        coluna = c;
                    }
            if (auto it = kColunasDeOutroNome.find(campo); it != kColunasDeOutroNome.end()) {
                tabela = it->second.first;
                coluna = it->second.second;
                if (!colunas_[tabela].count(coluna)) continue;  // not in this base
            }
            if (tabela.empty()) continue;
            const int cabe = colunas_[tabela][coluna];
            if (cabe == 0) continue;  // a number or a date: its edit's own check
            const int capacidade = Capacidade(*e);
            if (capacidade > cabe)
                falhas.push_back(campo + ": aceita " +
                                 std::to_string(capacidade) + " caracteres e " + tabela + "." + coluna + " guarda " +
                                 std::to_string(cabe));
        }
        return falhas;
    }
};

TEST_F(ColunasDasTelas, EveryEditBoundToAColumnTakesNoMoreThanTheColumnHolds) {
    con->ExecuteDirect("insert into CLIENTE (CODCLIENTE, NOME, CGCCPF, ATIVO) values ('000001', 'MARIA DAS DORES', "
                       "'12345678909', 'S')");
    TMenuPrin menu;
    InstalaModulosMirvanoCore(menu);

    std::vector<std::string> falhas;
    std::set<std::string> vistas;
    auto mede = [&](QWidget* w) {
        QWidget* tela = w;
        if (auto* s = qobject_cast<QMdiSubWindow*>(w); s && s->widget()) tela = s->widget();
        if (!vistas.insert(Nome(tela)).second) return;
        for (const auto& f : Verifica(*tela, Nome(tela))) falhas.push_back(f);
    };
    {
        mvtest::TPercursoTelas percurso(menu, mede);
        percurso.Modulos();
        percurso.EntradasDoMenu();
        percurso.JanelasDoCliente(*con);
    }

    // The screens of the payment terms and the customers are among those measured.
    EXPECT_TRUE(vistas.count("FCadClie"));
    EXPECT_TRUE(vistas.count("CadCdPra"));
    std::string lista;
    for (const auto& v : vistas) lista += v + " ";
    std::cout << "Telas verificadas: " << lista << "\n";
    for (const auto& f : falhas) ADD_FAILURE() << f;
}

} // namespace
