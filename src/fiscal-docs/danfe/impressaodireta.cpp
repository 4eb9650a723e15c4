/*
 * Prints the NFC-e DANFE, the card voucher and the exchange voucher on the receipt printer chosen
 * by the prefix of the configured model name. Models starting with MP or CIS go through the
 * Impressora interface, where free functions send one formatted line after another. DARUMA models
 * get marked-up text assembled in blocks and sent in few calls. The TdmDANFE methods at the end
 * are the entry points: they call gravaBibliotecas, read the model and hand over the row sets.
 * Those row sets are shared state, since printing moves their cursors.
 */
#include "fiscal-docs/danfe/impressaodireta.h"

#include <exception>

#include "devices/naofiscal/naofiscal.h"
#include "fiscal-docs/danfe/dmdanfe.h"
#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "pos-model/paramsecf.h"

namespace impressaodireta {

const std::string kLinhaSeparadora(47, '-');

std::string centraliza(const std::string& texto) {
    // The length is tested before trimming, so a text of 50 characters comes back with its outer
    // spaces intact. The limit also keeps the space count below from going negative.
    if (texto.size() > 48) return texto;
    const std::string t = plat::Trim(texto);
    if (t.empty()) return std::string();
    // "CHAVE DE ACESSO" has 15 characters, so it gets 24 - 7 = 17 spaces. A text of 48 gets none.
    return std::string(static_cast<std::size_t>(24 - static_cast<int>(t.size()) / 2), ' ') + t;
}

std::string alinhaDireita(const std::string& texto, int largura) {
    // An empty text gets no padding at all, so the columns after it move left, and a text wider
    // than its column is kept whole and pushes them right. Callers that need a fixed width must
    // pass a value that is neither.
    if (!texto.empty() && static_cast<int>(texto.size()) < largura)
        return std::string(static_cast<std::size_t>(largura - static_cast<int>(texto.size())), ' ') + texto;
    return texto;
}

std::string quantidade(const std::string& texto) {
    // An empty or unreadable quantity is formatted as zero instead of raising an error.
    return plat::FormatFloat("###,##0.00", plat::StrToFloatDef(plat::Trim(texto), 0));
}

std::vector<std::string> pedacos(const std::string& texto, std::size_t tamanho) {
    std::vector<std::string> r;
    // The size must be above zero, otherwise the index would not advance. With a size of 255, 600
    // characters give pieces of 255, 255 and 90; an empty text gives no piece.
    for (std::size_t i = 0; i < texto.size(); i += tamanho) r.push_back(texto.substr(i, tamanho));
    return r;
}

std::vector<std::string> separaLinhas(const std::vector<std::string>& linhas) {
    std::vector<std::string> r;
    // One entry may itself hold line breaks, so the result can have more elements than the list
    // received.
    for (const std::string& l : linhas)
        for (const std::string& s : plat::SplitLines(l)) r.push_back(s);
    return r;
}

} // namespace impressaodireta

using namespace impressaodireta;

namespace {

std::string Campo(plat::RowSet& ds, const char* nome) {
    // Reads the row the cursor is on, so the caller must position the set first. An empty set
    // yields an empty text without a field lookup.
    return ds.IsEmpty() ? std::string() : ds.FieldByName(nome).AsString();
}

// Used for comparisons only; the printouts show the field's own text. Empty or unreadable values
// count as 0.
double Numero(plat::RowSet& ds, const char* nome) { return plat::StrToFloatDef(plat::Trim(Campo(ds, nome)), 0); }

// Linha turns these into printer arguments: C and CB select letter type 1 and the rest type 2, the
// three ending in B turn emphasis on, and only NEB is expanded.
enum class Estilo { N, C, NB, CB, NEB };

// Bematech and CIS: one formatted call per piece of text.
class Impressora {
public:
    virtual ~Impressora() = default;
    virtual bool Abre() = 0;
    virtual void Fecha() = 0;
    // ImprimeTEF takes a result of 1 as success, so an implementation has to map its own outcome
    // to that value.
    virtual int Formata(const std::string& texto, int letra, int expandido, int enfatizado) = 0;
    virtual void Logo(const std::string& arquivo) = 0;
    virtual void QRCode(const std::string& texto) = 0;
    virtual void Corta() = 0;
    // Espera and Avanca do nothing unless overridden: Bematech supplies the wait and CIS supplies
    // the feed, so the shared functions can call both for either family.
    virtual void Espera() {}
    virtual void Avanca() {}
    virtual std::string TituloNFCe() const = 0;
    // A surcharge line is printed only above this value. One of 5.00 appears with the Bematech
    // limit of 0 but not with the CIS limit of 10.00.
    virtual double LimiteAcrescimo() const = 0;

    // The text goes through the 255-character buffer.
    int Linha(const std::string& texto, Estilo e = Estilo::N, bool fimDeLinha = true) {
        // Characters past 255 are dropped, so longer texts must be split with pedacos beforehand.
        // The line end is added after the cut and is therefore never lost.
        std::string t = texto.substr(0, 255);
        if (fimDeLinha) t += "\r\n";
        // Anything that is not C or CB falls to letter type 2, including a style added later.
        const int letra = e == Estilo::C || e == Estilo::CB ? 1 : 2;
        const int enfatizado = e == Estilo::NB || e == Estilo::CB || e == Estilo::NEB ? 1 : 0;
        return Formata(t, letra, e == Estilo::NEB ? 1 : 0, enfatizado);
    }
};

// Adapter over the instance returned by getInstancia. Abre opens nothing: it reports whether the
// port is already open, while Fecha does close it.
class Bematech : public Impressora {
public:
    TBematechNaoFiscalUtil& u = TBematechNaoFiscalUtil::getInstancia();
    bool Abre() override { return u.portaAberta; }
    void Fecha() override { u.fechaPorta(); }
    int Formata(const std::string& t, int l, int x, int b) override { return u.bematech->FormataTX(t, l, 0, 0, x, b); }
    void Logo(const std::string& a) override { u.bematech->ImprimeBmpEspecial(a, -1, -1, 0); }
    void QRCode(const std::string& t) override {
        // The bar code settings are sent ahead of each QR code, so the code does not depend on
        // settings left by an earlier printout.
        u.bematech->ConfiguraCodigoBarras(100, 2, 2, 0, 150);
        u.bematech->ImprimeCodigoQRCODE(1, 5, 0, 10, 1, t);
    }
    void Corta() override { u.bematech->AcionaGuilhotina(0); }
    void Espera() override { u.bematech->EsperaImpressao(); }
    std::string TituloNFCe() const override { return "          NFC-E"; }
    double LimiteAcrescimo() const override { return 0; }
};

// Same adapter role as Bematech, with values that depend on the configured model for the QR code
// and the cut.
class CIS : public Impressora {
public:
    TCISNaoFiscalUtil& u = TCISNaoFiscalUtil::getInstancia();
    bool pr1800() const {
        TParamsEcf* p = ParamsEcf();
        // Needs the complete model name, whereas the dispatch accepts any name starting with CIS.
        // Without parameters the answer is false and the general values apply.
        return p && p->ImpressoraDireta == "CIS PR1800";
    }
    bool Abre() override { return u.portaAberta; }
    void Fecha() override { u.fechaPorta(); }
    int Formata(const std::string& t, int l, int x, int b) override {
        // The boolean outcome becomes 1 or 0 to meet the test made in ImprimeTEF.
        return u.imprimeTextoFormatado(t, l, 0, 0, x, b) ? 1 : 0;
    }
    void Logo(const std::string& a) override { u.imprimeBitmap(a); }
    void QRCode(const std::string& t) override {
        u.configuraCodigoBarras(100, 2, 0, 0, 100);
        // The second argument is 8 on the PR1800 and 5 on other CIS models; the remaining
        // arguments are common to both.
        u.imprimeQRCode(1, pr1800() ? 8 : 5, 0, 10, 1, t);
    }
    void Corta() override { u.acionaGuilhotina(0, pr1800() ? 10 : 40); }
    void Avanca() override { u.avancaLinhas(10); }
    std::string TituloNFCe() const override { return "     NFC-E"; }
    double LimiteAcrescimo() const override { return 10.00; }
};

// Each section is skipped when its row set is empty, so a partly filled module still prints what
// it has. The result is false only when the port is not open; true means the sequence reached its
// end, as the results of the single lines are not examined.
bool ImprimeDanfe(Impressora& imp, TdmDANFE& dm, bool homologacao, bool contingencia, int via) {
    if (!imp.Abre()) {
        imp.Fecha();
        return false;
    }
    try {
        TParamsEcf* p = ParamsEcf();
        // Missing parameters select the full layout. The economic one drops the logo, the title
        // and several rules, and joins fields on shared lines.
        const bool eco = p && p->ImpressaoEconomica;
        plat::RowSet& f = dm.cdsFilial;
        plat::RowSet& n = dm.cdsInfoNota;
        if (!f.IsEmpty()) {
            f.First();
            if (!eco) {
                const std::string logo = p ? p->ArquivoLogomarca : std::string();
                // The file test uses the mapped path, while the printer call receives the path as
                // configured. A missing logo is skipped and printing goes on.
                if (!logo.empty() && plat::FileExists(plat::MapWindowsPath(logo))) imp.Logo(logo);
                imp.Linha(imp.TituloNFCe(), Estilo::NEB);
            }
            imp.Linha(eco ? centraliza(Campo(f, "RAZAOSOCIAL")) : Campo(f, "RAZAOSOCIAL"));
            if (eco) {
                const std::string ie = "I.E.: " + Campo(f, "INSCEST");
                // The gap shrinks by two for each character of the state registration text: 15
                // characters leave 47 - 30 = 17 spaces. From 24 characters on the value is
                // negative, and the test on the next line keeps it from being converted to a huge
                // unsigned count.
                const int esp = 47 - 2 * static_cast<int>(ie.size());
                imp.Linha("CNPJ: " + Campo(f, "CNPJ") + (esp > 0 ? std::string(static_cast<std::size_t>(esp), ' ') : "") + ie);
            } else {
                imp.Linha("CNPJ: " + Campo(f, "CNPJ"));
                imp.Linha("Inscricao Estadual: " + Campo(f, "INSCEST"));
            }
            imp.Linha(Campo(f, "ENDERECO"));
            imp.Linha(Campo(f, "CIDADE"));
            imp.Linha(kLinhaSeparadora, Estilo::NB);
            if (eco) {
                imp.Linha("Docto. Auxiliar da N.Fiscal de Consumidor Elet.");
            } else {
                imp.Linha("DANFE NFC-e - Documento Auxiliar da Nota Fiscal");
                imp.Linha(centraliza("Eletronica para Consumidor Final"));
                imp.Linha(centraliza("Nao permite aproveitamento de credito ICMS"), Estilo::NB);
            }
            // The contingency notice is printed here and again at the foot, where a line about the
            // pending authorization is added.
            if (contingencia) {
                imp.Linha(centraliza("EMITIDA EM MODO DE CONTINGENCIA"), Estilo::NB);
                imp.Linha(centraliza(" Deve ser autorizado em ate 24 horas"), Estilo::NB);
            }
            if (homologacao) imp.Linha("        EMITIDA EM AMBIENTE DE HOMOLOGACAO-SEM VALOR FISCAL", Estilo::CB);
            imp.Linha(kLinhaSeparadora, Estilo::NB);
            // The column titles belong to the header block, so they depend on the branch row set
            // and not on there being items.
            imp.Linha("Item Cod. Descricao Qtde Un. Vl. Unit. Vl. Total");
        }
        plat::RowSet& it = dm.cdsItensVenda;
        if (!it.IsEmpty()) {
            if (!eco) imp.Linha(kLinhaSeparadora, Estilo::NB);
            for (it.First(); !it.Eof(); it.Next()) {
                // Each item takes two lines: the description alone in the smaller style, then the
                // figures.
                imp.Linha(Campo(it, "Item") + " - " + Campo(it, "Descricao"), Estilo::C);
                // The widths 24 + 4 + 10 + 10 fill the 48 columns. Only the quantity is
                // reformatted; the prices are printed as the row set gives them.
                imp.Linha(alinhaDireita(quantidade(Campo(it, "QUANTIDADE")), 24) + alinhaDireita(Campo(it, "UNIDADE"), 4) +
                          alinhaDireita(Campo(it, "VLRUNITARIO"), 10) + alinhaDireita(Campo(it, "VLRTOTAL"), 10));
            }
            if (!eco) imp.Linha(kLinhaSeparadora, Estilo::NB);
        }
        if (!n.IsEmpty()) {
            n.First();
            // Label and width add up to 48 on each total line: 14 + 34 here, 17 + 31 for the
            // discount, 18 + 30 for the surcharge and 16 + 32 for the amount payable. Changing a
            // label means changing its width.
            imp.Linha("VALOR TOTAL R$" + alinhaDireita(Campo(n, "VALORTOTALNOTA"), 34));
            if (Numero(n, "DESCONTO") > 0) imp.Linha("VALOR DESCONTO R$" + alinhaDireita(Campo(n, "DESCONTO"), 31));
            if (Numero(n, "ACRESCIMO") > imp.LimiteAcrescimo())
                imp.Linha("VALOR ACRESCIMO R$" + alinhaDireita(Campo(n, "ACRESCIMO"), 30));
            imp.Linha("VALOR A PAGAR R$" + alinhaDireita(Campo(n, "VALORPAGAR"), 32));
        }
        plat::RowSet& pg = dm.cdsFormasPagto;
        if (!pg.IsEmpty()) {
            imp.Linha("FORMA DE PAGAMENTO" + alinhaDireita("VALOR PAGO (R$)", 30));
            for (pg.First(); !pg.Eof(); pg.Next()) {
                // The economic layout leaves out payments of zero or less, which includes values
                // that cannot be read as numbers.
                if (eco && Numero(pg, "VALORPAGO") <= 0) continue;
                const std::string forma = Campo(pg, "FORMAPAGAMENTO");
                // The width is what the name leaves of 48 columns: a name of 8 characters gives
                // the value 40. If the name fills the line, the value follows it without a gap.
                imp.Linha(forma + alinhaDireita(Campo(pg, "VALORPAGO"), 48 - static_cast<int>(forma.size())));
            }
            if (!eco) imp.Linha(kLinhaSeparadora, Estilo::NB);
        }
        if (!n.IsEmpty()) {
            n.First();
            imp.Linha(centraliza("Consulte pela chave de acesso em:"));
            imp.Linha(centraliza(Campo(n, "LINKCONSULTACHAVEACESSO")), Estilo::C);
            imp.Linha(centraliza("CHAVE DE ACESSO"));
            // The economic layout uses a fixed indent of 7 spaces. In the full layout a key of 44
            // characters gets 24 - 22 = 2 from centraliza.
            imp.Linha(eco ? "       " + Campo(n, "CHAVEACESSO") : centraliza(Campo(n, "CHAVEACESSO")), Estilo::C);
            // Any value of via other than 0 and 1 gives an empty text, and then no copy line is
            // printed.
            const std::string viaTexto = via == 0 ? "Via Consumidor" : via == 1 ? "Via Estabelecimento" : "";
            if (eco) {
                // The series part is padded to 10, so "Serie:1" gets 3 spaces. The issue part is
                // padded only while the date text has fewer than 10 characters, because its label
                // already uses 6 of the 16.
                imp.Linha("Numero:" + Campo(n, "NUMNOTA") + " " + alinhaDireita("Serie:" + Campo(n, "SERIE"), 10) + " " +
                              alinhaDireita("Emiss:" + Campo(n, "DATAHORAEMISSAO"), 16),
                          Estilo::C);
                imp.Linha("Protoc. Autoriz: " + Campo(n, "PROTOCOLOAUTORIZACAO") + " " + Campo(n, "DataHoraProtocolo"),
                          Estilo::C);
                imp.Linha(Campo(n, "CPFCNPJCONSUMIDOR").substr(0, 60), Estilo::C);
                // The economic layout names the copy only in contingency, while the full layout
                // does so whenever via is 0 or 1.
                if (contingencia && !viaTexto.empty()) imp.Linha(centraliza(viaTexto), Estilo::NB);
            } else {
                imp.Linha(centraliza("CONSUMIDOR"));
                imp.Linha(centraliza(Campo(n, "CPFCNPJCONSUMIDOR")), Estilo::C);
                imp.Linha(kLinhaSeparadora);
                imp.Linha("No: " + Campo(n, "NUMNOTA") + alinhaDireita("Serie: " + Campo(n, "SERIE"), 10) +
                          alinhaDireita("Emissao: " + Campo(n, "DATAHORAEMISSAO"), 26));
                imp.Linha(kLinhaSeparadora);
                if (!viaTexto.empty()) imp.Linha(centraliza(viaTexto));
                imp.Linha(kLinhaSeparadora);
                imp.Linha(centraliza("Protocolo de Autorizacao: " + Campo(n, "PROTOCOLOAUTORIZACAO")));
                imp.Linha(centraliza(Campo(n, "DataHoraProtocolo")));
            }
            if (!Campo(n, "ENDERECOENTREGA").empty()) imp.Linha(centraliza(Campo(n, "ENDERECOENTREGA")));
            if (!eco) {
                imp.Linha(kLinhaSeparadora, Estilo::NB);
                imp.Linha(centraliza("Consulta via leitor de QR Code"));
            }
            const std::string qr = Campo(n, "QRCODE");
            // An empty code is skipped, so the bar code settings are not touched either.
            if (!qr.empty()) imp.QRCode(qr);
            if (!eco) imp.Linha(kLinhaSeparadora, Estilo::NB);
            imp.Linha(Campo(n, "VALORAPROXIMPOSTOS"), Estilo::C);
            // Linha would cut the message at 255 characters, so it is split first. Only the last
            // piece ends the line, which keeps the message continuous: 600 characters go out as
            // 255 and 255 without a line end, then 90 with one. An empty message prints nothing.
            const auto partes = pedacos(Campo(n, "MsgInteresseContribuinte"), 255);
            for (std::size_t i = 0; i < partes.size(); ++i) imp.Linha(partes[i], Estilo::C, i + 1 == partes.size());
            if (contingencia) {
                imp.Linha(centraliza("EMITIDA EM MODO DE CONTINGENCIA"), Estilo::NB);
                imp.Linha("Deve ser autorizado em ate 24 horas", Estilo::NB);
                imp.Linha("Pendente de autorizacao", Estilo::NB);
            }
        }
        imp.Corta();
    } catch (...) {
        // The close at the end of the function is not reached when something throws, so the port
        // is closed here before the same exception goes on to the caller.
        imp.Fecha();
        throw;
    }
    imp.Fecha();
    return true;
}

// True means that the last piece was accepted and the paper was cut. An empty row set returns
// before the port is consulted.
bool ImprimeTEF(Impressora& imp, TdmDANFE& dm) {
    if (dm.cdsTef.IsEmpty()) return false;
    if (!imp.Abre()) {
        imp.Fecha();
        return false;
    }
    bool ok = false;
    try {
        dm.cdsTef.First();
        int r = 0;
        // No line ends are added, so the voucher keeps exactly the breaks stored in its text. Each
        // piece overwrites r, and an empty voucher leaves it at 0, which yields false and no cut.
        for (const std::string& p : pedacos(dm.cdsTef.FieldByName("COMPROVANTE").AsString(), 255))
            r = imp.Linha(p, Estilo::N, false);
        imp.Avanca();
        if (r == 1) {
            // The wait comes before the guillotine so that text still being printed is not cut
            // through.
            imp.Espera();
            imp.Corta();
            ok = true;
        }
    } catch (...) {
        imp.Fecha();
        throw;
    }
    imp.Fecha();
    return ok;
}

// With linhas given, the caller's lines are the whole document, and the date, document, footer and
// series arguments are ignored. A null pointer makes the function build the voucher from the row
// sets. A port that is not open ends the call silently.
void ImprimeTroca(Impressora& imp, TdmDANFE& dm, const std::string& data, const std::string& documento,
                  const std::vector<std::string>* linhas, const std::string& rodape, const std::string& serie) {
    // The row sets matter only when the voucher is built from them, so ready-made lines are
    // printed even if both are empty.
    if (!linhas && (dm.cdsFilial.IsEmpty() || dm.cdsItensVenda.IsEmpty())) return;
    if (!imp.Abre()) {
        imp.Fecha();
        return;
    }
    try {
        if (linhas) {
            // Each line is centred on its own; those above 48 characters go out unchanged.
            for (const std::string& l : separaLinhas(*linhas)) imp.Linha(centraliza(l));
        } else {
            plat::RowSet& f = dm.cdsFilial;
            f.First();
            imp.Linha(Campo(f, "RAZAOSOCIAL"));
            imp.Linha("CNPJ: " + Campo(f, "CNPJ"));
            imp.Linha("Inscricao Estadual: " + Campo(f, "INSCEST"));
            imp.Linha(Campo(f, "ENDERECO"));
            imp.Linha(Campo(f, "CIDADE"));
            imp.Linha(kLinhaSeparadora);
            imp.Linha(centraliza("DOCUMENTO DE TROCA"));
            imp.Linha(kLinhaSeparadora);
            imp.Linha("DATA DA VENDA: " + data, Estilo::NB);
            // The series is right-aligned in 20 columns after the document number, so "SERIE: 1"
            // gets 12 spaces and its position varies with the length of the number.
            imp.Linha("DOCUMENTO FISCAL: " + documento + alinhaDireita("SERIE: " + serie, 20), Estilo::NB);
            imp.Linha(kLinhaSeparadora);
            imp.Linha("Item Descricao                      Un    Qtde ");
            imp.Linha(kLinhaSeparadora);
            plat::RowSet& it = dm.cdsItensVenda;
            for (it.First(); !it.Eof(); it.Next()) {
                imp.Linha(Campo(it, "Item") + " - " + Campo(it, "Descricao"), Estilo::C);
                // 39 + 9 fills the 48 columns. The exchange voucher carries no prices.
                imp.Linha(alinhaDireita(Campo(it, "UNIDADE"), 39) + alinhaDireita(quantidade(Campo(it, "QUANTIDADE")), 9));
            }
            imp.Linha(kLinhaSeparadora);
            imp.Linha(centraliza(rodape));
            imp.Linha(kLinhaSeparadora);
        }
        imp.Avanca();
        imp.Corta();
    } catch (...) {
        imp.Fecha();
        throw;
    }
    imp.Fecha();
}

std::string Modelo() {
    TParamsEcf* p = ParamsEcf();
    // Without parameters the name is empty and matches no prefix in the dispatch, so nothing is
    // printed.
    return p ? p->ImpressoraDireta : std::string();
}

// Does not return normally, so the Daruma voucher methods need no exit of their own after calling
// it. The model and port are left blank in the message when there are no parameters.
void ErroComunicacao() {
    TParamsEcf* p = ParamsEcf();
    throw plat::Exception("Não foi possível comunicar com a impressora " + (p ? p->ImpressoraDireta : std::string()) +
                          " na porta " + (p ? p->PortaNFCe : std::string()) + ".\r\n" +
                          "Verifique se a impressora está ligada e devidamente configurada.");
}

} // namespace

// ---------------------------------------------------------------- Daruma

TImpDiretaDanfeDaruma::TImpDiretaDanfeDaruma(plat::RowSet& filial, plat::RowSet& infoNota, plat::RowSet& formasPagto,
                                             plat::RowSet& itensVenda)
    : filial_(filial), itens_(itensVenda), pagamentos_(formasPagto), nota_(infoNota) {}

// Returns the text instead of printing it, so imprimeDanfe can join it with the other blocks. An
// empty branch set contributes an empty text.
std::string TImpDiretaDanfeDaruma::montaCabecalho(bool homologacao, bool contingencia) {
    if (filial_.IsEmpty()) return std::string();
    TParamsEcf* p = ParamsEcf();
    const bool eco = p && p->ImpressaoEconomica;
    filial_.First();
    // The ce tags surround centred text here, where the line-by-line path works out spaces with
    // centraliza.
    std::string t = "<ce>" + Campo(filial_, "RAZAOSOCIAL") + "</ce>\r\n";
    // The gap between both registrations is a fixed sp tag of 8, not a count derived from their
    // lengths.
    if (eco) t += "CNPJ: " + Campo(filial_, "CNPJ") + "<sp>8</sp>I.E.: " + Campo(filial_, "INSCEST") + "\r\n";
    else t += "CNPJ: " + Campo(filial_, "CNPJ") + "\r\nInscricao Estadual: " + Campo(filial_, "INSCEST") + "\r\n";
    t += Campo(filial_, "ENDERECO") + "\r\n" + Campo(filial_, "CIDADE") + "\r\n" + kLinhaSeparadora + "\r\n";
    if (eco) t += "<ce>Docto. Auxiliar da N.Fiscal de Consumidor Elet.</ce>\r\n";
    else
        t += "<ce>DANFE NFC-e - Documento Auxiliar da Nota Fiscal</ce>\r\n<ce>Eletronica para Consumidor Final</ce>\r\n"
             "<ce><c>Nao permite aproveitamento de credito ICMS</c></ce>\r\n";
    if (contingencia)
        t += "<ce><e>EMITIDA EM MODO DE CONTINGENCIA</e></ce>\r\n<ce><e>Deve ser autorizado em ate 24 horas</e></ce>\r\n";
    if (homologacao) t += "<ce><b><c>EMITIDA EM AMBIENTE DE HOMOLOGACAO-SEM VALOR FISCAL</c></b></ce>\r\n";
    t += kLinhaSeparadora + "\r\n";
    return t;
}

std::string TImpDiretaDanfeDaruma::montaItens() {
    if (itens_.IsEmpty()) return std::string();
    TParamsEcf* p = ParamsEcf();
    const bool eco = p && p->ImpressaoEconomica;
    // The column titles are part of this block, so unlike in ImprimeDanfe they disappear when
    // there are no items.
    std::string t = "Item Cod. Descricao Qtde Un. Vl. Unit. Vl. Total\r\n";
    if (!eco) t += kLinhaSeparadora + "\r\n";
    for (itens_.First(); !itens_.Eof(); itens_.Next()) {
        t += Campo(itens_, "Item") + " - <c>" + Campo(itens_, "Descricao") + "</c>\r\n";
        // Uses the same 24 + 4 + 10 + 10 columns as ImprimeDanfe; a change of widths has to be
        // made in both places.
        t += alinhaDireita(quantidade(Campo(itens_, "QUANTIDADE")), 24) + alinhaDireita(Campo(itens_, "UNIDADE"), 4) +
             alinhaDireita(Campo(itens_, "VLRUNITARIO"), 10) + alinhaDireita(Campo(itens_, "VLRTOTAL"), 10) + "\r\n";
    }
    if (!eco) t += kLinhaSeparadora + "\r\n";
    return t;
}

std::string TImpDiretaDanfeDaruma::montaTotais() {
    if (nota_.IsEmpty()) return std::string();
    nota_.First();
    std::string t = "VALOR TOTAL R$" + alinhaDireita(Campo(nota_, "VALORTOTALNOTA"), 34) + "\r\n";
    if (Numero(nota_, "DESCONTO") > 0) t += "VALOR DESCONTO R$" + alinhaDireita(Campo(nota_, "DESCONTO"), 31) + "\r\n";
    // The limit is written here directly and equals the one CIS returns from LimiteAcrescimo.
    if (Numero(nota_, "ACRESCIMO") > 10.00) t += "VALOR ACRESCIMO R$" + alinhaDireita(Campo(nota_, "ACRESCIMO"), 30) + "\r\n";
    t += "VALOR A PAGAR R$" + alinhaDireita(Campo(nota_, "VALORPAGAR"), 32) + "\r\n";
    return t;
}

std::string TImpDiretaDanfeDaruma::montaFormasPagamento() {
    if (pagamentos_.IsEmpty()) return std::string();
    TParamsEcf* p = ParamsEcf();
    const bool eco = p && p->ImpressaoEconomica;
    std::string t = "FORMA DE PAGAMENTO" + alinhaDireita("VALOR PAGO (R$)", 30) + "\r\n";
    for (pagamentos_.First(); !pagamentos_.Eof(); pagamentos_.Next()) {
        // Same filter as in ImprimeDanfe: the economic layout omits payments that are not above
        // zero.
        if (eco && Numero(pagamentos_, "VALORPAGO") <= 0) continue;
        const std::string forma = Campo(pagamentos_, "FORMAPAGAMENTO");
        t += forma + alinhaDireita(Campo(pagamentos_, "VALORPAGO"), 48 - static_cast<int>(forma.size())) + "\r\n";
    }
    if (!eco) t += kLinhaSeparadora + "\r\n";
    return t;
}

// Prints by itself instead of returning text, because the QR code needs its own printer call
// between the two halves of the footer.
void TImpDiretaDanfeDaruma::imprimeRodape(bool contingencia, int via) {
    if (nota_.IsEmpty()) return;
    TDarumaNaoFiscalUtil& d = TDarumaNaoFiscalUtil::getInstancia();
    TParamsEcf* p = ParamsEcf();
    const bool eco = p && p->ImpressaoEconomica;
    nota_.First();
    // Each text carries its own line end, so an unknown via leaves no blank line behind.
    const std::string viaTexto = via == 0 ? "<ce>Via Consumidor</ce>\r\n" : via == 1 ? "<ce>Via Estabelecimento</ce>\r\n" : "";
    std::string t = "<ce>Consulte pela chave de acesso em:</ce>\r\n<ce><c>" + Campo(nota_, "LINKCONSULTACHAVEACESSO") +
                    "</c></ce>\r\n<ce>CHAVE DE ACESSO</ce>\r\n<ce><c>" + Campo(nota_, "CHAVEACESSO") + "</c></ce>\r\n";
    if (eco) {
        t += "Numero:" + Campo(nota_, "NUMNOTA") + " " + alinhaDireita("Serie:" + Campo(nota_, "SERIE"), 10) + " " +
             alinhaDireita("Emiss:" + Campo(nota_, "DATAHORAEMISSAO"), 16) + "\r\n";
        t += "Protoc. Autoriz: " + Campo(nota_, "PROTOCOLOAUTORIZACAO") + " " + Campo(nota_, "DataHoraProtocolo") + "\r\n";
        t += "<ce><c>" + Campo(nota_, "CPFCNPJCONSUMIDOR").substr(0, 60) + "</c></ce>\r\n";
        if (contingencia) t += viaTexto;
    } else {
        t += "<ce>CONSUMIDOR</ce>\r\n<ce><c>" + Campo(nota_, "CPFCNPJCONSUMIDOR") + "</c></ce>\r\n" + kLinhaSeparadora + "\r\n";
        t += "No: " + Campo(nota_, "NUMNOTA") + alinhaDireita("Serie: " + Campo(nota_, "SERIE"), 10) +
             alinhaDireita("Emissao: " + Campo(nota_, "DATAHORAEMISSAO"), 26) + "\r\n" + kLinhaSeparadora + "\r\n";
        t += viaTexto + kLinhaSeparadora + "\r\n";
        t += "<ce>Protocolo de Autorizacao: " + Campo(nota_, "PROTOCOLOAUTORIZACAO") + "</ce>\r\n<ce>" +
             Campo(nota_, "DataHoraProtocolo") + "</ce>\r\n";
    }
    if (!Campo(nota_, "ENDERECOENTREGA").empty()) t += "<ce>" + Campo(nota_, "ENDERECOENTREGA") + "</ce>\r\n";
    if (!eco) t += kLinhaSeparadora + "\r\n<ce>Consulta via leitor de QR Code</ce>\r\n";
    // Everything gathered so far must be sent before the QR code, or the code would come out above
    // the access key and the protocol.
    d.imprimeTexto(t);
    const std::string qr = Campo(nota_, "QRCODE");
    if (!qr.empty()) d.imprimeQRCode(3, qr);
    std::string r;
    if (!eco) r += kLinhaSeparadora + "\r\n";
    r += "<c>" + Campo(nota_, "VALORAPROXIMPOSTOS") + "</c>\r\n" + Campo(nota_, "MsgInteresseContribuinte") + "\r\n";
    if (contingencia)
        r += "<ce><e>EMITIDA EM MODO DE CONTINGENCIA</e></ce>\r\n<ce><e>Deve ser autorizado em ate 24 horas</e></ce>\r\n"
             "<ce><e>Pendente de autorizacao</e></ce>\r\n";
    // The sl tag closes the footer with a feed of 3 lines, ahead of the guillotine call in
    // imprimeDanfe.
    d.imprimeTexto(r + "<sl>3</sl>");
}

// A closed port gives false here, while both voucher methods raise an error. This class leaves the
// port open after printing.
bool TImpDiretaDanfeDaruma::imprimeDanfe(bool homologacao, bool contingencia, int via) {
    TDarumaNaoFiscalUtil& d = TDarumaNaoFiscalUtil::getInstancia();
    if (!d.portaAberta) return false;
    // C++ does not fix the order in which these operands are evaluated. That has no effect on the
    // text, because each method positions its own row set and none relies on another's cursor.
    const std::string corpo = montaCabecalho(homologacao, contingencia) + montaItens() + montaTotais() + montaFormasPagamento();
    // The split goes by length alone: 4500 characters are sent as 2000, 2000 and 500.
    for (const std::string& p : pedacos(corpo, 2000)) d.imprimeTexto(p);
    imprimeRodape(contingencia, via);
    d.acionaGuilhotina();
    return true;
}

bool TImpDiretaDanfeDaruma::imprimeComprovanteTEF(plat::RowSet& tef) {
    if (tef.IsEmpty()) return false;
    TDarumaNaoFiscalUtil& d = TDarumaNaoFiscalUtil::getInstancia();
    if (!d.portaAberta) ErroComunicacao();
    tef.First();
    // The paper is cut only if the text was accepted. The result of true tells that a voucher row
    // existed and the port was open.
    if (d.imprimeTexto(tef.FieldByName("COMPROVANTE").AsString() + "<sl>2</sl>")) d.acionaGuilhotina();
    return true;
}

void TImpDiretaDanfeDaruma::imprimeComprovanteTroca(const std::string& data, const std::string& documento,
                                                    const std::vector<std::string>* linhas, const std::string& rodape,
                                                    const std::string& serie) {
    // Both row sets need rows even when linhas supplies the text, which differs from ImprimeTroca.
    if (filial_.IsEmpty() || itens_.IsEmpty()) return;
    TDarumaNaoFiscalUtil& d = TDarumaNaoFiscalUtil::getInstancia();
    if (!d.portaAberta) ErroComunicacao();
    std::string t;
    if (linhas) {
        // The lines go out as received, without the centring that ImprimeTroca applies.
        for (const std::string& l : separaLinhas(*linhas)) t += l + "\r\n";
    } else {
        filial_.First();
        t = Campo(filial_, "RAZAOSOCIAL") + "\r\nCNPJ: " + Campo(filial_, "CNPJ") + "\r\nInscricao Estadual: " +
            Campo(filial_, "INSCEST") + "\r\n" + Campo(filial_, "ENDERECO") + "\r\n" + Campo(filial_, "CIDADE") +
            "\r\n<tc>-</tc>\r\n<ce>DOCUMENTO DE TROCA</ce>\r\n<tc>-</tc>\r\nDATA DA VENDA: " + data +
            "\r\nDOCUMENTO FISCAL: " + documento + alinhaDireita("SERIE: " + serie, 20) +
            "\r\n<tc>-</tc>\r\nItem Descricao                      Un    Qtde \r\n<tc>-</tc>\r\n";
        for (itens_.First(); !itens_.Eof(); itens_.Next())
            t += Campo(itens_, "Item") + " - " + Campo(itens_, "Descricao") + "\r\n" +
                 alinhaDireita(Campo(itens_, "UNIDADE"), 39) + alinhaDireita(quantidade(Campo(itens_, "QUANTIDADE")), 9) +
                 "\r\n";
        t += "<tc>-</tc>\r\n<ce>" + rodape + "</ce>\r\n";
    }
    // The closing rule and the feed of 2 lines are added to both kinds of voucher, ready-made or
    // built here.
    d.imprimeTexto(t + "<tc>-</tc><sl>2</sl>");
    d.acionaGuilhotina();
}

// ---------------------------------------------------------------- dispatch

bool TdmDANFE::imprimeDanfeDireto(bool homologacao, bool contingencia, int via) {
    // Runs before the printer objects are created, and so before getInstancia is called for any
    // family. The other two entry points keep the same order.
    gravaBibliotecas();
    const std::string m = Modelo();
    // Prefixes are compared with case: "CIS PR1800" matches CIS, whereas "cis PR1800" would match
    // nothing and return false.
    if (m.substr(0, 2) == "MP") {
        Bematech b;
        return ImprimeDanfe(b, *this, homologacao, contingencia, via);
    }
    if (m.substr(0, 3) == "CIS") {
        CIS c;
        return ImprimeDanfe(c, *this, homologacao, contingencia, via);
    }
    if (m.substr(0, 6) == "DARUMA")
        return TImpDiretaDanfeDaruma(cdsFilial, cdsInfoNota, cdsFormasPagto, cdsItensVenda).imprimeDanfe(homologacao, contingencia, via);
    return false;
}

// False covers an unknown model, an empty voucher set and, for MP and CIS, a port that is not
// open. With DARUMA a closed port raises an exception instead.
bool TdmDANFE::imprimeComprovanteTEFDireto() {
    gravaBibliotecas();
    const std::string m = Modelo();
    if (m.substr(0, 2) == "MP") {
        Bematech b;
        return ImprimeTEF(b, *this);
    }
    if (m.substr(0, 3) == "CIS") {
        CIS c;
        return ImprimeTEF(c, *this);
    }
    if (m.substr(0, 6) == "DARUMA")
        return TImpDiretaDanfeDaruma(cdsFilial, cdsInfoNota, cdsFormasPagto, cdsItensVenda).imprimeComprovanteTEF(cdsTef);
    return false;
}

// There is no result, so a model with none of the three prefixes prints nothing and the caller is
// not told.
void TdmDANFE::imprimeComprovanteTrocaDireto(const std::string& dataVenda, const std::string& documento,
                                             const std::vector<std::string>* linhas, const std::string& rodape,
                                             const std::string& serie) {
    gravaBibliotecas();
    const std::string m = Modelo();
    if (m.substr(0, 2) == "MP") {
        Bematech b;
        ImprimeTroca(b, *this, dataVenda, documento, linhas, rodape, serie);
    } else if (m.substr(0, 3) == "CIS") {
        CIS c;
        ImprimeTroca(c, *this, dataVenda, documento, linhas, rodape, serie);
    } else if (m.substr(0, 6) == "DARUMA") {
        TImpDiretaDanfeDaruma(cdsFilial, cdsInfoNota, cdsFormasPagto, cdsItensVenda)
            .imprimeComprovanteTroca(dataVenda, documento, linhas, rodape, serie);
    }
}
