/*
 * Loads one COMPLNFE row, chosen by company, invoice number and series, into a new TComplnfe, and
 * publishes the members of that class by name. Null columns are turned into empty text, zero or an
 * empty date on the way, so users of the object have no nulls to handle. Columns that may be
 * absent from the database are looked up before they are read, which lets the same reader work on
 * both older and newer schemas.
 */
#include "nfe/engine/complnfe.h"

#include "platform/db/db.h"

// Registers the members under their C++ names. A member added to the class has to be added here as
// well to be published, and separately in buscar to be loaded.
MV_PUBLISHED(TComplnfe,
    MV_PROP(Codempresa), MV_PROP(Numnf), MV_PROP(Serie), MV_PROP(Status), MV_PROP(Chaveacesso),
    MV_PROP(Nfeassinadaxml), MV_PROP(Recebimentoxml), MV_PROP(Retornoenvioxml), MV_PROP(Cancelxml),
    MV_PROP(Statusproc), MV_PROP(Protocolo), MV_PROP(Motivocanc), MV_PROP(Envioemail), MV_PROP(Sitservxml),
    MV_PROP(Impdanfe), MV_PROP(Numnforigcompl), MV_PROP(Datahoraprotocolo), MV_PROP(Xmlcontingretorno),
    MV_PROP(Statusconting), MV_PROP(Protocoloconting), MV_PROP(Datahoraconting), MV_PROP(Motivoentrconting),
    MV_PROP(Cancelassinadaxml), MV_PROP(Uflocembarque), MV_PROP(Nomelocembarque), MV_PROP(Sincemissao),
    MV_PROP(Sinccancelamento), MV_PROP(Sincerro), MV_PROP(Nrodocimp), MV_PROP(Dtregdi), MV_PROP(Dtdesembaraco),
    MV_PROP(Protnfeassinadaxml), MV_PROP(Tipoambiente), MV_PROP(Seriearquivoeletronico), MV_PROP(Viatransp),
    MV_PROP(Afrmm), MV_PROP(SISCOMEX), MV_PROP(NomeLocDespacho), MV_PROP(SerieNfOrigem), MV_PROP(VersaoLayout),
    MV_PROP(NFSubstituidaSVC), MV_PROP(CodMensagemSEFAZ), MV_PROP(MensagemSEFAZ), MV_PROP(CHAVEACESSOORIGINAL))

std::string TComplnfeDao::SQLBuscar() {
    // Selecting * rather than a column list is what keeps this statement valid on databases that
    // lack the newer columns; buscar then checks for those one by one.
    return "Select * From COMPLNFE Where CODEMPRESA = :CODEMPRESA And NUMNF = :NUMNF And SERIE = :SERIE";
}

namespace {

// A null and an empty string look the same to the caller after this.
std::string TextoOuVazio(plat::db::Query& q, const char* campo) {
    plat::db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? std::string() : f.AsString();
}
// A null date becomes a default-constructed TDateTime, so code that must know whether a date was
// filled has to test for that value.
TDateTime DataOuZero(plat::db::Query& q, const char* campo) {
    plat::db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? TDateTime() : f.AsDateTime();
}
// Null and a stored zero cannot be told apart in the result, which matches the zero that the class
// gives its numeric members.
double NumeroOuZero(plat::db::Query& q, const char* campo) {
    plat::db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? 0.0 : f.AsFloat();
}
int InteiroOuZero(plat::db::Query& q, const char* campo) {
    plat::db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? 0 : f.AsInteger();
}

} // namespace

// Runs SQLBuscar with the three key values and copies the first row into an object owned by the
// caller. A further row, if the key matched several, would be ignored.
std::unique_ptr<TComplnfe> TComplnfeDao::buscar(const std::string& codEmpresa, const std::string& numNF,
                                                const std::string& serie) {
    plat::db::Query q(conexao_);
    q.SetSQL(SQLBuscar());
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("NUMNF").AsString(numNF);
    q.ParamByName("SERIE").AsString(serie);
    q.Open();
    // No row is a normal outcome reported as a null pointer, so callers must test the result
    // before using it.
    if (q.Eof()) return nullptr;
    auto c = std::make_unique<TComplnfe>();
    c->Codempresa = TextoOuVazio(q, "CODEMPRESA");
    c->Numnf = TextoOuVazio(q, "NUMNF");
    c->Serie = TextoOuVazio(q, "SERIE");
    c->Status = TextoOuVazio(q, "STATUS");
    c->Chaveacesso = TextoOuVazio(q, "CHAVEACESSO");
    c->Nfeassinadaxml = TextoOuVazio(q, "NFEASSINADAXML");
    c->Recebimentoxml = TextoOuVazio(q, "RECEBIMENTOXML");
    c->Retornoenvioxml = TextoOuVazio(q, "RETORNOENVIOXML");
    c->Cancelxml = TextoOuVazio(q, "CANCELXML");
    c->Statusproc = TextoOuVazio(q, "STATUSPROC");
    c->Protocolo = TextoOuVazio(q, "PROTOCOLO");
    c->Motivocanc = TextoOuVazio(q, "MOTIVOCANC");
    c->Envioemail = TextoOuVazio(q, "ENVIOEMAIL");
    c->Sitservxml = TextoOuVazio(q, "SITSERVXML");
    c->Impdanfe = TextoOuVazio(q, "IMPDANFE");
    c->Numnforigcompl = TextoOuVazio(q, "NUMNFORIGCOMPL");
    c->Datahoraprotocolo = DataOuZero(q, "DATAHORAPROTOCOLO");
    c->Xmlcontingretorno = TextoOuVazio(q, "XMLCONTINGRETORNO");
    c->Statusconting = TextoOuVazio(q, "STATUSCONTING");
    c->Protocoloconting = TextoOuVazio(q, "PROTOCOLOCONTING");
    c->Datahoraconting = DataOuZero(q, "DATAHORACONTING");
    c->Motivoentrconting = TextoOuVazio(q, "MOTIVOENTRCONTING");
    c->Cancelassinadaxml = TextoOuVazio(q, "CANCELASSINADAXML");
    c->Uflocembarque = TextoOuVazio(q, "UFLOCEMBARQUE");
    c->Nomelocembarque = TextoOuVazio(q, "NOMELOCEMBARQUE");
    c->Sincemissao = InteiroOuZero(q, "SINCEMISSAO");
    c->Sinccancelamento = InteiroOuZero(q, "SINCCANCELAMENTO");
    c->Sincerro = TextoOuVazio(q, "SINCERRO");
    c->Nrodocimp = TextoOuVazio(q, "NRODOCIMP");
    c->Dtregdi = DataOuZero(q, "DTREGDI");
    c->Dtdesembaraco = DataOuZero(q, "DTDESEMBARACO");
    c->Protnfeassinadaxml = TextoOuVazio(q, "PROTNFEASSINADAXML");
    c->Tipoambiente = TextoOuVazio(q, "TIPOAMBIENTE");
    c->Seriearquivoeletronico = TextoOuVazio(q, "SERIEARQUIVOELETRONICO");
    c->Viatransp = TextoOuVazio(q, "VIATRANSP");
    c->Afrmm = NumeroOuZero(q, "AFRMM");
    c->NomeLocDespacho = TextoOuVazio(q, "NOMELOCDESPACHO");
    c->SerieNfOrigem = TextoOuVazio(q, "SERIENFORIGEM");
    c->VersaoLayout = TextoOuVazio(q, "VERSAOLAYOUT");
    // Columns of newer databases: each read only from its own column when the row set has it.
    if (q.FindField("NFSUBSTITUIDASVC")) c->NFSubstituidaSVC = InteiroOuZero(q, "NFSUBSTITUIDASVC");
    // When the column is absent the member keeps the value from its declaration, empty text here
    // and zero for the numeric ones, the same result as a null column.
    if (q.FindField("CODMENSAGEMSEFAZ")) c->CodMensagemSEFAZ = TextoOuVazio(q, "CODMENSAGEMSEFAZ");
    if (q.FindField("MENSAGEMSEFAZ")) c->MensagemSEFAZ = TextoOuVazio(q, "MENSAGEMSEFAZ");
    if (q.FindField("CHAVEACESSOORIGINAL")) c->CHAVEACESSOORIGINAL = TextoOuVazio(q, "CHAVEACESSOORIGINAL");
    if (q.FindField("SISCOMEX")) c->SISCOMEX = NumeroOuZero(q, "SISCOMEX");
    return c;
}
