#include "nfe/engine/complnfe.h"

#include "platform/db/db.h"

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
    return "Select * From COMPLNFE Where CODEMPRESA = :CODEMPRESA And NUMNF = :NUMNF And SERIE = :SERIE";
}

namespace {

std::string Texto(plat::db::Query& q, const char* campo) {
    plat::db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? std::string() : f.AsString();
}
TDateTime Data(plat::db::Query& q, const char* campo) {
    plat::db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? TDateTime() : f.AsDateTime();
}
double Numero(plat::db::Query& q, const char* campo) {
    plat::db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? 0.0 : f.AsFloat();
}
int Inteiro(plat::db::Query& q, const char* campo) {
    plat::db::Field& f = q.FieldByName(campo);
    return f.IsNull() ? 0 : f.AsInteger();
}

} // namespace

std::unique_ptr<TComplnfe> TComplnfeDao::buscar(const std::string& codEmpresa, const std::string& numNF,
                                                const std::string& serie) {
    plat::db::Query q(conexao_);
    q.SetSQL(SQLBuscar());
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("NUMNF").AsString(numNF);
    q.ParamByName("SERIE").AsString(serie);
    q.Open();
    if (q.Eof()) return nullptr;
    auto c = std::make_unique<TComplnfe>();
    c->Codempresa = Texto(q, "CODEMPRESA");
    c->Numnf = Texto(q, "NUMNF");
    c->Serie = Texto(q, "SERIE");
    c->Status = Texto(q, "STATUS");
    c->Chaveacesso = Texto(q, "CHAVEACESSO");
    c->Nfeassinadaxml = Texto(q, "NFEASSINADAXML");
    c->Recebimentoxml = Texto(q, "RECEBIMENTOXML");
    c->Retornoenvioxml = Texto(q, "RETORNOENVIOXML");
    c->Cancelxml = Texto(q, "CANCELXML");
    c->Statusproc = Texto(q, "STATUSPROC");
    c->Protocolo = Texto(q, "PROTOCOLO");
    c->Motivocanc = Texto(q, "MOTIVOCANC");
    c->Envioemail = Texto(q, "ENVIOEMAIL");
    c->Sitservxml = Texto(q, "SITSERVXML");
    c->Impdanfe = Texto(q, "IMPDANFE");
    c->Numnforigcompl = Texto(q, "NUMNFORIGCOMPL");
    c->Datahoraprotocolo = Data(q, "DATAHORAPROTOCOLO");
    c->Xmlcontingretorno = Texto(q, "XMLCONTINGRETORNO");
    c->Statusconting = Texto(q, "STATUSCONTING");
    c->Protocoloconting = Texto(q, "PROTOCOLOCONTING");
    c->Datahoraconting = Data(q, "DATAHORACONTING");
    c->Motivoentrconting = Texto(q, "MOTIVOENTRCONTING");
    c->Cancelassinadaxml = Texto(q, "CANCELASSINADAXML");
    c->Uflocembarque = Texto(q, "UFLOCEMBARQUE");
    c->Nomelocembarque = Texto(q, "NOMELOCEMBARQUE");
    c->Sincemissao = Inteiro(q, "SINCEMISSAO");
    c->Sinccancelamento = Inteiro(q, "SINCCANCELAMENTO");
    c->Sincerro = Texto(q, "SINCERRO");
    c->Nrodocimp = Texto(q, "NRODOCIMP");
    c->Dtregdi = Data(q, "DTREGDI");
    c->Dtdesembaraco = Data(q, "DTDESEMBARACO");
    c->Protnfeassinadaxml = Texto(q, "PROTNFEASSINADAXML");
    c->Tipoambiente = Texto(q, "TIPOAMBIENTE");
    c->Seriearquivoeletronico = Texto(q, "SERIEARQUIVOELETRONICO");
    c->Viatransp = Texto(q, "VIATRANSP");
    c->Afrmm = Numero(q, "AFRMM");
    c->NomeLocDespacho = Texto(q, "NOMELOCDESPACHO");
    c->SerieNfOrigem = Texto(q, "SERIENFORIGEM");
    c->VersaoLayout = Texto(q, "VERSAOLAYOUT");
    // Columns of newer databases: each read only from its own column when the row set has it.
    if (q.FindField("NFSUBSTITUIDASVC")) c->NFSubstituidaSVC = Inteiro(q, "NFSUBSTITUIDASVC");
    if (q.FindField("CODMENSAGEMSEFAZ")) c->CodMensagemSEFAZ = Texto(q, "CODMENSAGEMSEFAZ");
    if (q.FindField("MENSAGEMSEFAZ")) c->MensagemSEFAZ = Texto(q, "MENSAGEMSEFAZ");
    if (q.FindField("CHAVEACESSOORIGINAL")) c->CHAVEACESSOORIGINAL = Texto(q, "CHAVEACESSOORIGINAL");
    if (q.FindField("SISCOMEX")) c->SISCOMEX = Numero(q, "SISCOMEX");
    return c;
}
