/*
 * Adapts the generic registration form to market segments: a configuration record and two grid
 * columns go to the base, and the overrides supply what is particular to this table. The one extra
 * field, a Pis/Cofins retention flag, travels between its check box and the row held in tabela_ as
 * "S" or "N".
 */
#include "backoffice/registration/ui/cdsegm.h"

#include <QCheckBox>
#include <QLineEdit>

#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "search-print/printer/printfast.h"
#include "backoffice/registration/usos.h"

using plat::qt::FromQString;
using plat::qt::ToQString;

TCdSegm* CdSegm = nullptr;

namespace {
const TConfigCadastro kSegmento{"CdSegm", "Cadastro de Segmento de Mercado", "CADSEGM", "CODSEGMENTO", "DESCRICAO", 3,
                                20, "CadSegm2", "DESCRICAO;CODSEGMENTO", "CadSegm", "CADSEGM"};
}

TCdSegm::TCdSegm(QWidget* parent, plat::db::Connection* conexao) : TFCadastroPadrao(kSegmento, parent, conexao) {
    CdSegm = this;
    chkRetemPisConfins = new QCheckBox(ToQString("Retém Pis/Cofins Produtos Acabados"), this);
    chkRetemPisConfins->setObjectName("chkRetemPisConfins");
    chkRetemPisConfins->setEnabled(false);
    AdicionaCampo(chkRetemPisConfins, nullptr);
    plat::qt::GridColumn d, c;
    d.field = "DESCRICAO";
    d.caption = "Segmento";
    c.field = "CODSEGMENTO";
    c.caption = "Código";
    MontaGrade({d, c});
    setFixedSize(520, 300);
    ObservaFilhos();
}

TCdSegm::~TCdSegm() { Esquece(); }

void TCdSegm::Esquece() {
    // Clears the global only while it still points here, so destroying an older instance leaves a
    // newer one registered.
    if (CdSegm == this) CdSegm = nullptr;
}

std::vector<QWidget*> TCdSegm::Extras() const { return {chkRetemPisConfins}; }

bool TCdSegm::FSegmentoEmUso() { return cadastros::FSegmentoEmUso(con_, FromQString(Codigo->text())); }

void TCdSegm::GravaExtras() {
    tabela_->FieldByName("RETEMPISCOFINS").AsString(chkRetemPisConfins->isChecked() ? "S" : "N");
}

// Any stored value other than "S", an empty one included, shows as unticked.
void TCdSegm::MostraExtras() { chkRetemPisConfins->setChecked(tabela_->Texto("RETEMPISCOFINS") == "S"); }

void TCdSegm::LinhaRelatorio(TPrintFast& impressora) {
    // Positions 0, 10 and 60 match the columns declared in CabecalhoRelatorio; change both
    // together.
    impressora.imprime("", tabela_->Texto("CODSEGMENTO"), 0, false);
    impressora.imprime("", tabela_->Texto("DESCRICAO"), 10, false);
    impressora.imprime("", tabela_->Texto("RETEMPISCOFINS") == "S" ? "Sim" : "Não", 60, true);
}
