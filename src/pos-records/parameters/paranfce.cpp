/*
 * Loads the PARANFCE row of one branch into a TParanfce and registers that record's members with
 * the platform's property macros. buscar selects by branch code, copies the row's columns into a
 * new record and hands it to the caller. Columns that some databases lack are tested first, so
 * their members keep their initial values when the column is absent. The property list and the
 * assignments in buscar name the same members in the same order, and a new setting has to be added
 * to both to be published and loaded.
 */
#include "pos-records/parameters/paranfce.h"

#include "pos-records/parameters/dbacesso.h"

// The entries are the C++ member names, whose letter case often differs from the column names used
// in buscar: Codempresa here is CODEMPRESA there.
MV_PUBLISHED(TParanfce,
    MV_PROP(Codempresa),
    MV_PROP(Diretorioxsd),
    MV_PROP(Diretorioxml),
    MV_PROP(Tipoambiente),
    MV_PROP(Ufws),
    MV_PROP(Arquivologomarca),
    MV_PROP(Diasalerta),
    MV_PROP(Regimetributario),
    MV_PROP(Idtoken),
    MV_PROP(Codigotoken),
    MV_PROP(Utilizacontingoffline),
    MV_PROP(Utilizacertificadoa3),
    MV_PROP(Gerarlog),
    MV_PROP(Tempoesperaconting),
    MV_PROP(Contingencia),
    MV_PROP(Intervalo),
    MV_PROP(Geraralertas),
    MV_PROP(Tempoaposemissao),
    MV_PROP(Emailalerta),
    MV_PROP(Solicitasenhacontingoffline),
    MV_PROP(Portalfiscal),
    MV_PROP(Versaolayout),
    MV_PROP(Versaoapl),
    MV_PROP(Versaocabecxml),
    MV_PROP(Versaodadoscabecxml),
    MV_PROP(Versaocancxml),
    MV_PROP(Versaoenvilotexml),
    MV_PROP(Versaoproclotexml),
    MV_PROP(Versaoconssitxml),
    MV_PROP(Versaoinutxml),
    MV_PROP(Versaoprocdistxml),
    MV_PROP(Descabateicms),
    MV_PROP(Tipotransmissao),
    MV_PROP(Imprimirdanfe),
    MV_PROP(Urlwsjixinformatica),
    MV_PROP(Urlconsjixinformatica),
    MV_PROP(Sincronizanfejix),
    MV_PROP(Flagmonitor),
    MV_PROP(Mensageminteressecontribuinte),
    MV_PROP(Solicitarcpfcnpjiniciovenda),
    MV_PROP(EnderecoAPI),
    MV_PROP(GERARGRUPOCOMBUSTIVEL),
    MV_PROP(TIMEOUTTRANSMISSAO),
    MV_PROP(VERSION_CONTINGENCIA),
    MV_PROP(CONSUMO_INDEVIDO),
    MV_PROP(PERMITECONTINGENCIA),
    MV_PROP(AGRUPARITENSREPETIDOS),
    MV_PROP(EXIBEDESCONTOITENS),
    MV_PROP(USAENDENTREGAVENDADOMICILIO),
    MV_PROP(ACEITAPAGAMENTOPIX),
    MV_PROP(TIPOLANCBANCARIO),
    MV_PROP(IMPRIMECOMPROVANTECARTDIGITAL),
    MV_PROP(NUMEROVIASCARTDIGITAL),
    MV_PROP(INFORMA_PRECO_MANUAL_CHECKOUT),
    MV_PROP(CODOPER_PAGTO_ELETRONICO),
    MV_PROP(CODAJUSTE_PAGTO_ELETRONICO),
    MV_PROP(CODPROD_PAGTO_ELETRONICO),
    MV_PROP(CODBARRVENDINC))

TParanfceDao::TParanfceDao(plat::db::Connection& conexao) : conexao_(conexao) {}

// Returns a record owned by the caller, or null when the branch has no row. Nothing is caught
// here, so an error raised by the query or by a field read leaves the method as it is, and the
// partly filled record is released by its unique_ptr.
std::unique_ptr<TParanfce> TParanfceDao::buscar(const std::string& codEmpresa) {
    dbacesso::Query q(conexao_);
    // All columns are requested instead of a fixed list, because naming a column the database
    // lacks would make the whole statement fail. The TemCampo tests below depend on this.
    q.SetSQL("Select *                          From Paranfce                  Where CODEMPRESA = :CODEMPRESA ");
    // The branch code is passed as a parameter, so quotes in it cannot alter the statement.
    dbacesso::Texto(q, "CODEMPRESA", codEmpresa);
    q.Open();
    // Only the first row is used; the query is not advanced after this test.
    if (q.Eof()) return nullptr;
    auto p = std::make_unique<TParanfce>();
    // Taken from the row and not from the argument, so the record carries the code as it is
    // stored.
    p->Codempresa = dbacesso::LeTexto(q, "CODEMPRESA");
    p->Diretorioxsd = dbacesso::LeTexto(q, "DIRETORIOXSD");
    p->Diretorioxml = dbacesso::LeTexto(q, "DIRETORIOXML");
    p->Tipoambiente = dbacesso::LeTexto(q, "TIPOAMBIENTE");
    p->Ufws = dbacesso::LeTexto(q, "UFWS");
    p->Arquivologomarca = dbacesso::LeTexto(q, "ARQUIVOLOGOMARCA");
    p->Diasalerta = dbacesso::LeInteiro(q, "DIASALERTA");
    p->Regimetributario = dbacesso::LeTexto(q, "REGIMETRIBUTARIO");
    p->Idtoken = dbacesso::LeTexto(q, "IDTOKEN");
    p->Codigotoken = dbacesso::LeTexto(q, "CODIGOTOKEN");
    p->Utilizacontingoffline = dbacesso::LeTexto(q, "UTILIZACONTINGOFFLINE");
    p->Utilizacertificadoa3 = dbacesso::LeTexto(q, "UTILIZACERTIFICADOA3");
    p->Gerarlog = dbacesso::LeTexto(q, "GERARLOG");
    p->Tempoesperaconting = dbacesso::LeInteiro(q, "TEMPOESPERACONTING");
    p->Contingencia = dbacesso::LeTexto(q, "CONTINGENCIA");
    p->Intervalo = dbacesso::LeInteiro(q, "INTERVALO");
    p->Geraralertas = dbacesso::LeTexto(q, "GERARALERTAS");
    p->Tempoaposemissao = dbacesso::LeInteiro(q, "TEMPOAPOSEMISSAO");
    p->Emailalerta = dbacesso::LeTexto(q, "EMAILALERTA");
    p->Solicitasenhacontingoffline = dbacesso::LeTexto(q, "SOLICITASENHACONTINGOFFLINE");
    p->Portalfiscal = dbacesso::LeTexto(q, "PORTALFISCAL");
    p->Versaolayout = dbacesso::LeTexto(q, "VERSAOLAYOUT");
    p->Versaoapl = dbacesso::LeTexto(q, "VERSAOAPL");
    p->Versaocabecxml = dbacesso::LeTexto(q, "VERSAOCABECXML");
    p->Versaodadoscabecxml = dbacesso::LeTexto(q, "VERSAODADOSCABECXML");
    p->Versaocancxml = dbacesso::LeTexto(q, "VERSAOCANCXML");
    p->Versaoenvilotexml = dbacesso::LeTexto(q, "VERSAOENVILOTEXML");
    p->Versaoproclotexml = dbacesso::LeTexto(q, "VERSAOPROCLOTEXML");
    p->Versaoconssitxml = dbacesso::LeTexto(q, "VERSAOCONSSITXML");
    p->Versaoinutxml = dbacesso::LeTexto(q, "VERSAOINUTXML");
    p->Versaoprocdistxml = dbacesso::LeTexto(q, "VERSAOPROCDISTXML");
    p->Descabateicms = dbacesso::LeTexto(q, "DESCABATEICMS");
    p->Tipotransmissao = dbacesso::LeTexto(q, "TIPOTRANSMISSAO");
    p->Imprimirdanfe = dbacesso::LeTexto(q, "IMPRIMIRDANFE");
    p->Urlwsjixinformatica = dbacesso::LeTexto(q, "URLWSJIXINFORMATICA");
    p->Urlconsjixinformatica = dbacesso::LeTexto(q, "URLCONSJIXINFORMATICA");
    p->Sincronizanfejix = dbacesso::LeTexto(q, "SINCRONIZANFEJIX");
    p->Flagmonitor = dbacesso::LeDataHora(q, "FLAGMONITOR");
    p->Mensageminteressecontribuinte = dbacesso::LeTexto(q, "MENSAGEMINTERESSECONTRIBUINTE");
    p->Solicitarcpfcnpjiniciovenda = dbacesso::LeTexto(q, "SOLICITARCPFCNPJINICIOVENDA");
    // From here on, columns that may be missing are guarded one by one. The guard and the read
    // must name the same column, otherwise the test protects nothing.
    if (dbacesso::TemCampo(q, "ENDERECOAPI")) p->EnderecoAPI = dbacesso::LeTexto(q, "ENDERECOAPI");
    if (dbacesso::TemCampo(q, "GERARGRUPOCOMBUSTIVEL")) p->GERARGRUPOCOMBUSTIVEL = dbacesso::LeInteiro(q, "GERARGRUPOCOMBUSTIVEL");
    // Read without a guard although its neighbours have one: this column, like the two date
    // columns after it and AGRUPARITENSREPETIDOS, is expected in every database.
    p->TIMEOUTTRANSMISSAO = dbacesso::LeInteiro(q, "TIMEOUTTRANSMISSAO");
    p->VERSION_CONTINGENCIA = dbacesso::LeDataHora(q, "VERSION_CONTINGENCIA");
    p->CONSUMO_INDEVIDO = dbacesso::LeDataHora(q, "CONSUMO_INDEVIDO");
    if (dbacesso::TemCampo(q, "PERMITECONTINGENCIA")) p->PERMITECONTINGENCIA = dbacesso::LeInteiro(q, "PERMITECONTINGENCIA");
    // The column is a number and the member a yes/no value: exactly 1 means true, while 0, 2 or -1
    // all give false.
    p->AGRUPARITENSREPETIDOS = dbacesso::LeInteiro(q, "AGRUPARITENSREPETIDOS") == 1;
    // Combines both rules: an absent column leaves the member's initial value, a present one sets
    // it to true only for 1.
    if (dbacesso::TemCampo(q, "EXIBEDESCONTOITENS")) p->EXIBEDESCONTOITENS = dbacesso::LeInteiro(q, "EXIBEDESCONTOITENS") == 1;
    if (dbacesso::TemCampo(q, "USAENDENTREGAVENDADOMICILIO")) p->USAENDENTREGAVENDADOMICILIO = dbacesso::LeInteiro(q, "USAENDENTREGAVENDADOMICILIO") == 1;
    // Kept as the number found, without the comparison with 1 used for the flags above, so values
    // other than 0 and 1 reach the caller unchanged.
    if (dbacesso::TemCampo(q, "ACEITAPAGAMENTOPIX")) p->ACEITAPAGAMENTOPIX = dbacesso::LeInteiro(q, "ACEITAPAGAMENTOPIX");
    if (dbacesso::TemCampo(q, "TIPOLANCBANCARIO")) p->TIPOLANCBANCARIO = dbacesso::LeTexto(q, "TIPOLANCBANCARIO");
    if (dbacesso::TemCampo(q, "IMPRIMECOMPROVANTECARTDIGITAL")) p->IMPRIMECOMPROVANTECARTDIGITAL = dbacesso::LeInteiro(q, "IMPRIMECOMPROVANTECARTDIGITAL");
    if (dbacesso::TemCampo(q, "NUMEROVIASCARTDIGITAL")) p->NUMEROVIASCARTDIGITAL = dbacesso::LeInteiro(q, "NUMEROVIASCARTDIGITAL");
    if (dbacesso::TemCampo(q, "INFORMA_PRECO_MANUAL_CHECKOUT")) p->INFORMA_PRECO_MANUAL_CHECKOUT = dbacesso::LeInteiro(q, "INFORMA_PRECO_MANUAL_CHECKOUT");
    if (dbacesso::TemCampo(q, "CODOPER_PAGTO_ELETRONICO")) p->CODOPER_PAGTO_ELETRONICO = dbacesso::LeTexto(q, "CODOPER_PAGTO_ELETRONICO");
    if (dbacesso::TemCampo(q, "CODAJUSTE_PAGTO_ELETRONICO")) p->CODAJUSTE_PAGTO_ELETRONICO = dbacesso::LeTexto(q, "CODAJUSTE_PAGTO_ELETRONICO");
    if (dbacesso::TemCampo(q, "CODPROD_PAGTO_ELETRONICO")) p->CODPROD_PAGTO_ELETRONICO = dbacesso::LeTexto(q, "CODPROD_PAGTO_ELETRONICO");
    if (dbacesso::TemCampo(q, "CODBARRVENDINC")) p->CODBARRVENDINC = dbacesso::LeInteiro(q, "CODBARRVENDINC");
    // Comes after the last field read, since the reads above need the open row; the record holds
    // its own values and no longer depends on the query.
    q.Close();
    return p;
}
