/*
 * Reads, stores and deletes the rows of FOTOCLIENTE, whose key in these statements is the customer
 * code plus a sequence. The two writes share one shape: open transaction 1, run the statements,
 * commit, and on any failure roll back and raise the same error again. Two free functions help the
 * screen around the store: one checks a chosen file's extension, the other builds a temporary file
 * name.
 */
#include "backoffice/customer-satellites/ficha/fotocliente.h"

#include <cctype>

#include "core/conexao.h"
#include "platform/db/db.h"
#include "platform/text/text.h"

std::vector<TFotoCliente> TFotoClienteDados::Lista(const std::string& codCliente) {
    std::vector<TFotoCliente> r;
    plat::db::Query q(con_);
    q.SetSQL(" SELECT * FROM FOTOCLIENTE  WHERE (CODCLIENTE = :CODCLIENTE)");
    q.ParamByName("CODCLIENTE").AsString(codCliente);
    for (q.Open(); !q.Eof(); q.Next())
        r.push_back({q.FieldByName("CODCLIENTE").AsString(), q.FieldByName("SEQUENCIA").AsInteger(),
                     q.FieldByName("FOTO").AsBytes()});
    return r;
}

int TFotoClienteDados::Insere(const std::string& codCliente, const std::string& bytes) {
    IniciaTransacao(con_, 1);
    try {
        plat::db::Query m(con_);
        m.SetSQL("SELECT MAX(SEQUENCIA) FROM FOTOCLIENTE WHERE (CODCLIENTE = :PCODCLIENTE)");
        m.ParamByName("PCODCLIENTE").AsString(codCliente);
        m.Open();
        // MAX answers one row even for a customer without pictures, so no end-of-data test is
        // needed. A highest sequence of 3 gives 4; once picture 4 is deleted, the next insert
        // takes 4 again.
        const int sequencia = m.Fields(0).AsInteger() + 1;
        m.Close();
        plat::db::Query q(con_);
        q.SetSQL(" INSERT INTO FOTOCLIENTE(CODCLIENTE, SEQUENCIA, FOTO) VALUES(:PCODCLIENTE, :PSEQUENCIA, :PFOTO) ");
        q.ParamByName("PCODCLIENTE").AsString(codCliente);
        q.ParamByName("PSEQUENCIA").AsInteger(sequencia);
        q.ParamByName("PFOTO").AsBlob(bytes);
        q.ExecSQL();
        ConfirmaTransacao(con_, 1);
        return sequencia;
    } catch (...) {
        CancelaTransacao(con_, 1);
        throw;
    }
}

void TFotoClienteDados::Exclui(const std::string& codCliente, int sequencia) {
    IniciaTransacao(con_, 1);
    try {
        plat::db::Query q(con_);
        q.SetSQL(" DELETE FROM FOTOCLIENTE  WHERE (CODCLIENTE = :CODCLIENTE) AND (SEQUENCIA = :SEQUENCIA)");
        q.ParamByName("CODCLIENTE").AsString(codCliente);
        q.ParamByName("SEQUENCIA").AsInteger(sequencia);
        q.ExecSQL();
        ConfirmaTransacao(con_, 1);
    } catch (...) {
        CancelaTransacao(con_, 1);
        throw;
    }
}

// The folder is cut off first so that a dot in it does not count: "C:\fotos.old\ana" leaves "ana",
// which has no dot and is refused, while "ana.Jpg" is looked up as ".JPG".
bool ExtensaoPermitida(const std::string& arquivo, const std::string& filtro) {
    const auto barra = arquivo.find_last_of("/\\");
    const std::string nome = barra == std::string::npos ? arquivo : arquivo.substr(barra + 1);
    const auto ponto = nome.rfind('.');
    if (ponto == std::string::npos) return false;
    return plat::UpperCase(filtro).find(plat::UpperCase(nome.substr(ponto))) != std::string::npos;
}

// Separators vanish, so "12/3-A" becomes "123A.jpg". The loop takes unsigned char because isalnum
// is undefined for negative values.
std::string ArquivoTempFoto(const std::string& codCliente) {
    std::string r;
    for (unsigned char c : codCliente)
        if (std::isalnum(c)) r += static_cast<char>(c);
    return r + ".jpg";
}
