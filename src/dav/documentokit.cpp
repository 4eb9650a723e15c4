/*
 * Stores, deletes and renumbers the kits of a document, and looks a kit up in a loaded list.
 * Removing one kit takes two calls in order: excluir drops its row, then ajustarIdSeqKit closes
 * the gap in the sequence. A failed insert surfaces as plat::Exception, whereas the other two
 * writes keep the kind of error through dav::RelancaComo.
 */
#include "dav/documentokit.h"

#include "dav/erros.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

// A null list counts as having no kits. Both numbers must match in the same entry, so kit 7 at
// sequence 1 does not answer for kit 7 at sequence 2.
bool TColDocumentokit::possuiKit(const TColDocumentokit* lista, int idKit, int idSeqKit) {
    if (!lista) return false;
    for (int i = 0; i < lista->Count(); ++i) {
        const TDocumentokit* kit = lista->Items(i);
        if (kit->Id_kit == idKit && kit->Idseqkit == idSeqKit) return true;
    }
    return false;
}

bool TDocumentokitDao::inserir(TDocumentokit& kit) {
    try {
        plat::db::Query q(conexao_);
        q.SetSQL("INSERT INTO Documentokit (Documentokit.Codempresa, Documentokit.Tipodocto, Documentokit.Coddocto, "
                 "Documentokit.Idseqkit, Documentokit.Id_kit, Documentokit.Quantidade, Documentokit.Pcounitario, "
                 "Documentokit.Vlrdesconto, Documentokit.Vlracrescimo) VALUES (:Codempresa, :Tipodocto, :Coddocto, "
                 ":Idseqkit, :Id_kit, :Quantidade, :Pcounitario, :Vlrdesconto, :Vlracrescimo)");
        q.ParamByName("Codempresa").AsString(kit.Codempresa);
        q.ParamByName("Tipodocto").AsString(kit.Tipodocto);
        q.ParamByName("Coddocto").AsString(kit.Coddocto);
        q.ParamByName("Idseqkit").AsInteger(kit.Idseqkit);
        q.ParamByName("Id_kit").AsInteger(kit.Id_kit);
        q.ParamByName("Quantidade").AsFloat(kit.Quantidade);
        q.ParamByName("Pcounitario").AsFloat(kit.Pcounitario);
        q.ParamByName("Vlrdesconto").AsFloat(kit.Vlrdesconto);
        q.ParamByName("Vlracrescimo").AsFloat(kit.Vlracrescimo);
        const bool inseriu = q.ExecSQL() > 0;
        // Reached only if ExecSQL did not throw, so a rejected insert leaves the flag as it was. A
        // later rollback does not clear it.
        kit.Gravado = true;
        return inseriu;
    } catch (const std::exception& e) {
        throw plat::Exception(dav::ErroGravacao("inserir", "TDocumentokitDao", e));
    }
}

bool TDocumentokitDao::excluir(const std::string& condicao) {
    // Without this test a blank condition would leave a bare Delete that empties the table. The
    // text is appended as it stands, so the caller must quote its values.
    if (plat::Trim(condicao).empty()) return false;
    try {
        plat::db::Query q(conexao_);
        q.SetSQL("Delete From DocumentoKit " + condicao);
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        dav::RelancaComo(e, std::string(e.what()) + "\r" + dav::NomeClasse(e));
    }
}

// With kits 1 to 4 and 2 removed, 3 becomes 2 and 4 becomes 3. Run it once per removal, after the
// delete: a repeat would move the new 3 onto 2. False also means the removed kit was the last.
// Only DocumentoKit changes here, not the numbers carried by the document's lines.
bool TDocumentokitDao::ajustarIdSeqKit(const std::string& codEmpresa, const std::string& tipoDocto,
                                       const std::string& codDocto, int idSeqKitRemovido) {
    try {
        plat::db::Query q(conexao_);
        q.SetSQL("Update DocumentoKit Dk Set Dk.IdSeqKit = Dk.IdSeqKit - 1 Where Dk.Coddocto = " +
                 plat::QuotedStr(codDocto) + " And Dk.Codempresa = " + plat::QuotedStr(codEmpresa) +
                 " And Dk.Tipodocto = " + plat::QuotedStr(tipoDocto) +
                 " And Dk.IdSeqKit > " + plat::IntToStr(idSeqKitRemovido));
        return q.ExecSQL() > 0;
    } catch (const std::exception& e) {
        dav::RelancaComo(e, std::string("Houve um problema ao ajustar o id dos kits após a exclusão.\r") + e.what() +
                                "\r" + dav::NomeClasse(e));
    }
}
