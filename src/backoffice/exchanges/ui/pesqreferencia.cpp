/*
 * Lets the user settle which product a shared reference stands for. PMostraReferencias loads the
 * matching products, counts the exact matches and either shows the grid or takes the first row,
 * writing the product code over the reference it was given. The row set feeds a model and a grid
 * helper that are rebuilt at each load, and a confirmed flag tells a choice made in the grid from
 * a code taken without asking.
 */
#include "backoffice/exchanges/ui/pesqreferencia.h"

#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "core/usorotina.h"
#include "platform/db/db.h"
#include "platform/qt/qttext.h"
#include "platform/qt/rowsetview.h"
#include "platform/text/text.h"

std::function<bool(TFPesqReferencia&)>& TFPesqReferencia::Mostra() {
    // Kept in one static object and returned by reference, so that whoever assigns another
    // function replaces the modal window for later calls too.
    static std::function<bool(TFPesqReferencia&)> f = [](TFPesqReferencia& d) {
        RegistraUsoRotina(plat::qt::FromQString(d.windowTitle()));
        return d.exec() == QDialog::Accepted;
    };
    return f;
}

TFPesqReferencia::TFPesqReferencia(plat::db::Connection& conexao, QWidget* parent)
    : QDialog(parent), conexao_(conexao) {
    setObjectName("FPesqReferencia");
    setWindowTitle(plat::qt::ToQString(" Referência "));
    auto* l = new QVBoxLayout(this);
    DBGridRef = new QTableView(this);
    DBGridRef->setObjectName("DBGridRef");
    DBGridRef->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(DBGridRef);
    connect(DBGridRef, &QTableView::doubleClicked, this, &QDialog::accept);
}

// The helper goes before the model it was made from, and both before the grid, which the base
// class frees as a child. The types are complete only in this source, which unique_ptr needs in
// order to delete them.
TFPesqReferencia::~TFPesqReferencia() {
    grade_.reset();
    modelo_.reset();
}

bool TFPesqReferencia::FContaReferencias(plat::db::Connection& conexao, const std::string& codEmpresa,
                                         const std::string& referencia) {
    plat::db::Query q(conexao);
    // The condition on COMPPROD makes the left join behave as an inner one: a product with no row
    // for this company is not counted.
    q.SetSQL("Select count(*) as contador from produto LEFT JOIN COMPPROD ON (PRODUTO.CODPROD = COMPPROD.CODPROD)"
             " where produto.referencia = :Preferencia and compprod.codempresa = :PCodEmpresa");
    q.ParamByName("Preferencia").AsString(referencia);
    q.ParamByName("PCodEmpresa").AsString(codEmpresa);
    q.Open();
    return q.FieldByName("CONTADOR").AsInteger() > 1;
}

// Fills Referencia with the company's active products of the reference and ties the grid to them.
void TFPesqReferencia::PCarregaReferencias(const std::string& codEmpresa, const std::string& referencia) {
    std::string local = "PRODUTO.CODLOCAL";
    {
        plat::db::Query p(conexao_);
        p.SetSQL("Select First 1 * From Paracad");
        p.Open();
        // The stock place comes from the product itself unless the first parameter row holds 1 in
        // this field. A missing row, a missing field or a null keeps that default.
        if (!p.Eof())
            if (auto* f = p.FindField("LOCALIZAPRODUTOPOREMPRESA"); f && !f->IsNull() && f->AsInteger() == 1)
                local = "COMPPROD.CODLOCAL";
    }
    plat::db::Query q(conexao_);
    // Grouping goes by position and skips 12, the summed stock; a column added or moved in the
    // select must be reflected in that list. `local` can hold only the two column names set above,
    // while the values typed go in as parameters.
    q.SetSQL("SELECT PRODUTO.REFERENCIA, FORNECE.CAMPOLIVRE1 AS FORNE_CAMPOLIVRE1, PRODUTO.DESCRICAO,"
             " PRODUTO.UNIDADESAIDA, PRODUTO.PRECO, COMPPROD.PRECOCUSTO AS PRECOCUSTO,"
             " COALESCE(COMPPROD.PRECOMEDIO, 0.00) AS PRECOMEDIO, PRODUTO.CAMPOLIVRE1 AS PROD_CAMPOLIVRE1,"
             " CADFABR.DESCRICAO AS DESC_CODFABRIC, PRODUTO.REFFABRICANTE, PRODUTO.CODPROD,"
             " SUM(COMPPROD.ESTOQUE) AS ESTOQUE, " + local + " AS CODLOCAL, PRODUTO.GRADE FROM PRODUTO"
             " LEFT JOIN FORNECE ON (FORNECE.CODFORNEC = PRODUTO.PRINCIPALFORNEC)"
             " LEFT JOIN COMPPROD ON (PRODUTO.CODPROD = COMPPROD.CODPROD)"
             " LEFT JOIN GRUPROD ON (PRODUTO.CODGRUPO = GRUPROD.CODGRUPO)"
             " LEFT JOIN CADFABR ON (PRODUTO.CODFABRIC = CADFABR.CODFABRIC)"
             " WHERE COMPPROD.CODEMPRESA = :pCodempresa AND PRODUTO.ATIVO = 'S' AND PRODUTO.REFERENCIA LIKE"
             " :pReferencia GROUP BY 1,2,3,4,5,6,7,8,9,10,11,13,14 ORDER BY PRODUTO.CODPROD");
    q.ParamByName("pCodempresa").AsString(codEmpresa);
    q.ParamByName("pReferencia").AsString(referencia);
    // The old helper and model are dropped before the rows they read are cleared and reloaded.
    grade_.reset();
    modelo_.reset();
    Referencia.Clear();
    Referencia.LoadFromQuery(q);
    Referencia.First();
    std::vector<plat::qt::GridColumn> colunas = {
        {"CODPROD", "Cod. Prod"},        {"REFERENCIA", "Referência"},  {"DESCRICAO", "Descrição"},
        {"UNIDADESAIDA", "Unid. Saida"}, {"PRECO", "Preço", 0, "#0.00"}, {"PROD_CAMPOLIVRE1", "Marca"},
        {"DESC_CODFABRIC", "Fabricante"}, {"REFFABRICANTE", "Ref. Fabricante"}, {"ESTOQUE", "Estoque"},
        {"CODLOCAL", "Cod. Local"},      {"GRADE", "Grade"}};
    modelo_ = std::make_unique<plat::qt::RowSetModel>(Referencia, colunas);
    DBGridRef->setModel(modelo_.get());
    grade_ = std::make_unique<plat::qt::GridHelper>(*DBGridRef, *modelo_);
}

// `codigo` comes in as a reference and goes out as a product code; it stays as it was when nothing
// matches or the choice is given up.
void TFPesqReferencia::PMostraReferencias(const std::string& codEmpresa, std::string& codigo) {
    PCarregaReferencias(codEmpresa, codigo);
    confirmado_ = false;
    // The count includes inactive products and the list does not, so with one active and one
    // inactive product the window opens showing a single row.
    if (FContaReferencias(codEmpresa, codigo)) {
        confirmado_ = Mostra() && Mostra()(*this);
        if (confirmado_ && !Referencia.IsEmpty()) codigo = plat::Trim(Referencia.FieldByName("CODPROD").AsString());
    } else if (!Referencia.IsEmpty()) {
        codigo = plat::Trim(Referencia.FieldByName("CODPROD").AsString());
    }
}

std::string TFPesqReferencia::FCodigoEscolhido() const {
    // A code taken without showing the window leaves confirmado_ false, so this returns empty
    // although PMostraReferencias did write the code. The field count comes first because a row
    // set never loaded has no CODPROD to read.
    if (!confirmado_ || Referencia.FieldCount() == 0 || Referencia.IsEmpty()) return {};
    return plat::Trim(const_cast<plat::RowSet&>(Referencia).FieldByName("CODPROD").AsString());
}
