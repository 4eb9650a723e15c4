// The online slip queries of the return run (tab tsAPI): the steps every returned slip goes
// through, the cooperative bank's SOAP query (bank "0097") and the other banks' web-service query
// through the slip controller. Each slip is posted like a line of a return file, inside the run's
// one transaction.
#include <memory>

#include "backoffice/bank-collection/boletocontroller.h"
#include "backoffice/bank-collection/credisisboleto.h"
#include "backoffice/bank-collection/paramrem.h"
#include "backoffice/bank-collection/retorno/processaretorno.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "parameters/parametrosbo.h"
#include "parameters/pararecdao.h"
#include "platform/base/exception.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/soap/xmlnode.h"
#include "platform/text/text.h"

namespace {

using plat::soap::XmlNode;

// A status or code matches a literal when its text occurs inside it; an empty one matches nothing.
bool Dentro(const std::string& codigo, const std::string& literal) {
    return !codigo.empty() && literal.find(codigo) != std::string::npos;
}

std::string Hoje() { return plat::FormatDateTime("dd/mm/yyyy", plat::Date()); }

bool Digitos(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// What a slip holds that cannot be read refuses the whole answer, naming the slip: a made-up zero
// or date would settle the title with it.
[[noreturn]] void Ilegivel(const std::string& nossoNumero, const std::string& campo, const std::string& motivo,
                           const std::string& texto) {
    throw plat::Exception("Boleto " + plat::Trim(nossoNumero) + ", campo " + campo + ": " + motivo + ", encontrado \"" +
                          texto + "\".");
}

// "yyyy-mm-dd..." as "dd/mm/yyyy" (characters 9-10, 6-7 and 1-4); anything but a date of the
// calendar is refused.
std::string DataAnoMesDia(const std::string& t, const std::string& nossoNumero, const std::string& campo) {
    const std::string data = Campo(t, 9, 2) + "/" + Campo(t, 6, 2) + "/" + Campo(t, 1, 4);
    const bool forma = t.size() >= 10 && Digitos(t.substr(0, 4)) && t[4] == '-' && Digitos(t.substr(5, 2)) &&
                       t[7] == '-' && Digitos(t.substr(8, 2)) && (t.size() == 10 || t[10] == 'T' || t[10] == ' ');
    if (!forma || DataRetorno(data).value == 0) Ilegivel(nossoNumero, campo, "esperada data AAAA-MM-DD", t);
    return data;
}

// A decimal text with a point: digits, then a point and digits. Empty is zero only where the
// service may leave the amount out (`opcional`: the discounts).
double Numero(const std::string& texto, const std::string& nossoNumero, const std::string& campo,
              bool opcional = false) {
    const std::string t = plat::Trim(texto);
    if (t.empty() && opcional) return 0;
    const size_t ponto = t.find('.');
    const bool forma = ponto == std::string::npos
                           ? Digitos(t)
                           : ponto > 0 && Digitos(t.substr(0, ponto)) && Digitos(t.substr(ponto + 1));
    double v = 0;
    if (!forma || t.size() > 20 || !plat::TryStrToFloat(plat::ReplaceAll(t, ".", ","), v))
        Ilegivel(nossoNumero, campo, "esperado valor com ponto decimal", texto);
    return v;
}

std::string TextoXml(const XmlNode& n, const char* filho) {
    const XmlNode* c = n.Child(filho);
    return c ? c->text : std::string();
}

} // namespace

void TProcessaRetorno::Chama(const char* nome, const std::function<void()>& rotina) {
    if (AoClassificar) AoClassificar(nome);
    rotina();
}

// ---- Shared steps ------------------------------------------------------------------------------

bool TProcessaRetorno::PreparaBoleto() {
    PLimpaRegistro();
    TRegistroRetorno& r = Registro;
    r.BancoArquivo = CodBanco;
    if (NomeBancoAPI.empty())
        if (const TBanco* b = LocalizaBanco(plat::Trim(CodBanco))) NomeBancoAPI = b->NomeBanco;
    r.NomeBancoArquivo = NomeBancoAPI;
    r.AgenciaArquivo = AgenciaAPI;
    r.ContaArquivo = ParamRem.NoConvenio;
    r.DataArquivo = Hoje();
    return FLocalizaContaCobranca();
}

void TProcessaRetorno::CompletaBoleto() {
    TRegistroRetorno& r = Registro;
    r.ValorAcrescimos = r.ValorPago - r.ValorTitulo > 0.001 ? ArredondaValor(2, r.ValorPago - r.ValorTitulo) : 0;
    r.ValorTarifa = 0;
    r.ValorAbatimento = 0;
    r.ValorIOF = 0;
    const std::string trabalho = DataTrabalhoRetorno();
    if (ParaRec.USARDTCREDLIQ == 1)
        r.DataCredito = DataRetorno(r.DataOcorrencia).value != 0 ? r.DataOcorrencia : trabalho;
    r.DataMovimento = ParaRec.UsarDtMov == "S" ? trabalho : r.DataOcorrencia;
    if (DataRetorno(r.DataMovimento).value == 0) r.DataMovimento = trabalho;
    r.LiquidadoEmCartorio = false;
}

// ---- The cooperative bank ----------------------------------------------------------------------

std::string TProcessaRetorno::PAjustaEnvelopeCredisis(const std::string& envelope) {
    const size_t body = envelope.find("Body");
    const size_t boleto = envelope.find("<boleto>");
    const size_t fimBoleto = envelope.find("</boleto>");
    const size_t fimBody = envelope.find("</SOAP-ENV:Body>");
    if (body == std::string::npos || boleto == std::string::npos || fimBoleto == std::string::npos ||
        fimBody == std::string::npos)
        return envelope;
    const size_t fim = fimBoleto + std::string("</boleto>").size();
    return envelope.substr(0, body + 5) + "<buscarBoletos>" + envelope.substr(boleto, fim - boleto) + "</buscarBoletos>" +
           envelope.substr(fimBody);
}

bool TProcessaRetorno::FBuscaBoletosCredisis(std::string& resposta) {
    try {
        auto param = TParamremDao(con_).buscar(CodEmpresaLogada, plat::Trim(CodBanco), plat::Trim(AgenciaAPI),
                                               plat::Trim(ContaAPI));
        if (!param) return false;
        const Chave chave{param->CLIENT_SECRET, param->NOCONVENIO};
        BoletosRequest pedido;
        pedido.periodo = {DataRetorno(DataIniAPI), DataRetorno(DataFimAPI), TipoPeriodo::operacao};
        pedido.operacoes = {TipoOperacao::INCLUSAO, TipoOperacao::BAIXA, TipoOperacao::CANCELAMENTO};
        std::string endereco;
        if (auto pararec = TPararecDao(con_).buscar()) endereco = plat::Trim(pararec->UrlWsBoletoCredisis);
        // The client posts the body PAjustaEnvelopeCredisis would make of it: one buscarBoletos
        // around one boleto.
        resposta = GetCredisisWebService(true, endereco, CaFileServicos)->buscarBoletos(chave, pedido).boleto;
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao consultar boletos.\rMotivo: ") + e.what());
    }
}

bool TProcessaRetorno::FConsultaBoletosCredisis() {
    try {
        std::string resposta;
        if (!FBuscaBoletosCredisis(resposta)) return true;
        // Parsed without network access or entity expansion.
        const XmlNode raiz = plat::soap::ParseXml(plat::Cp1252ToUtf8(resposta));
        if (Tela.IniciaBarra) Tela.IniciaBarra(static_cast<int>(raiz.children.size()));
        const std::string nomeRaiz = plat::UpperCase(plat::ReplaceAll(raiz.name, " ", ""));
        if (nomeRaiz == "ERROS") {
            const std::string msg = raiz.children.empty() ? std::string() : TextoXml(raiz.children[0], "message");
            plat::ShowMessage(plat::MsgKind::Warning, msg);
            return false;
        }
        if (nomeRaiz != "TITULOS") return true;
        TRegistroRetorno& r = Registro;
        for (const XmlNode& t : raiz.children) {
            Progresso();
            if (!PreparaBoleto()) return false;
            DtCreditoLiq.clear();
            r.NossoNumero = TextoXml(t, "nossonumero");
            r.SeuNumero = TextoXml(t, "documento");
            PDefineTitulo(r.SeuNumero, "", "");
            r.ValorTitulo = Numero(TextoXml(t, "valor"), r.NossoNumero, "valor");
            r.DataVencimento = DataAnoMesDia(TextoXml(t, "dataVencimento"), r.NossoNumero, "dataVencimento");
            if (const XmlNode* p = t.Child("pagador")) r.InscricaoSacado = TextoXml(*p, "cpfCnpj");
            double desconto = 0;
            for (const char* d : {"desconto1", "desconto2", "desconto3"})
                if (const XmlNode* n = t.Child(d))
                    desconto += Numero(TextoXml(*n, "valor"), r.NossoNumero, std::string(d) + "/valor", true);
            r.ValorDesconto = ArredondaValor(2, desconto);
            const XmlNode* ops = t.Child("operacoes");
            if (ops && !ops->children.empty()) {
                r.DataOcorrencia.clear();
                for (const XmlNode& o : ops->children) {
                    const std::string data = DataAnoMesDia(TextoXml(o, "dataHora"), r.NossoNumero, "operacoes/dataHora");
                    // A later date takes over; an equal one keeps the operation taken first.
                    if (!r.DataOcorrencia.empty() && DataRetorno(data).value <= DataRetorno(r.DataOcorrencia).value)
                        continue;
                    r.DataOcorrencia = data;
                    r.CodOcorrencia = TextoXml(o, "operacao");
                    r.Motivos = r.CodOcorrencia;
                    if (Dentro(plat::UpperCase(r.CodOcorrencia), "BAIXA,ANTECIPACAO"))
                        r.ValorPago = r.ValorLiquido = Numero(TextoXml(o, "valor"), r.NossoNumero, "operacoes/valor");
                }
            }
            CompletaBoleto();
            const std::string codigo = plat::UpperCase(r.CodOcorrencia);
            if (Dentro(codigo, "CANCELAMENTO")) Chama("PRegistraBaixaBanco", [&] { PRegistraBaixaBanco(); });
            if (Dentro(codigo, "BAIXA,BAIXA_MANUAL,ANTECIPACAO")) Chama("PLiquidaTitulo", [&] { PLiquidaTitulo(); });
        }
        PGravaMoviBanPendente();
        return true;
    } catch (const std::exception& e) {
        throw plat::Exception(std::string("Erro ao consultar boleto(s)\rMotivo: ") + e.what());
    }
}

// ---- The other banks' web services -------------------------------------------------------------

bool TProcessaRetorno::FConsultaBoletosWS() {
    std::unique_ptr<TColRetACBrParseJix> lista;
    try {
        TACBrBoletoController& controlador = TACBrBoletoController::get();
        if (!controlador.configurar(CodEmpresaLogada, plat::Trim(CodBanco), plat::Trim(AgenciaAPI), plat::Trim(ContaAPI),
                                    "", "", 1))
            return false;
        TDateTime inicio = DataRetorno(DataIniAPI), fim = DataRetorno(DataFimAPI);
        if (inicio.value == 0) inicio = TDateTime{plat::Now().value - 1};
        if (fim.value == 0) fim = plat::Now();
        lista = controlador.consultarBoletos(inicio, fim);
        if (!lista) return false;
        if (Tela.IniciaBarra) Tela.IniciaBarra(lista->Count());
        TRegistroRetorno& r = Registro;
        for (int i = 0; i < lista->Count(); ++i) {
            const TRetornoACBrParseJix& b = *lista->Items(i);
            Progresso();
            if (!PreparaBoleto()) return false;
            DtCreditoLiq.clear();
            r.NossoNumero = b.NossoNumero;
            r.DataVencimento = plat::FormatDateTime("dd/mm/yyyy", b.DataVencimento);
            r.ValorTitulo = b.ValorDocumento;
            r.CodOcorrencia = r.Motivos = b.EstadoTitulo;
            r.DataOcorrencia = plat::FormatDateTime("dd/mm/yyyy", b.DataMovimento);
            r.ValorLiquido = static_cast<double>(b.ValorAtual);
            r.ValorPago = b.ValorPago;
            r.ValorDesconto = 0;
            CompletaBoleto();
            const std::string estado = plat::UpperCase(r.CodOcorrencia);
            if (Dentro(estado, "BAIXADO")) Chama("PRegistraBaixaBanco", [&] { PRegistraBaixaBanco(); });
            if (Dentro(estado, "LIQUIDADO")) Chama("PLiquidaTitulo", [&] { PLiquidaTitulo(); });
            if (Dentro(estado, "PROTESTADO")) Chama("PRegistraCartorio", [&] { PRegistraCartorio(); });
        }
        PGravaMoviBanPendente();
        return true;
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Error, std::string("Erro ao consultar boletos.\rMotivo: ") + e.what());
        return false;
    }
}
