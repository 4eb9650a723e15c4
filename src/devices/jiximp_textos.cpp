// The texts every fiscal printer prints around a sale: the closing message of the coupon, the
// customer lines of the configured template, the approximate-taxes line, the CEST/NCM prefix of an
// item description and the list of coupons. Built once here so that all drivers print the same.
#include <algorithm>
#include <memory>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "platform/datetime/datetime.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "sale/encerramento.h"
#include "pos-model/paramsecf.h"
#include "pos-model/produto.h"
#include "pos-model/registros.h"
#include "pos-model/utilpdv.h"
#include "pos-records/stock/seriaislotescupom.h"
#include "pos-records/tax/cst.h"

namespace {

// Pads on the left and never cuts: "123" at width 6 gives "000123", while a text already at or
// over the width comes back whole.
std::string Zeros(const std::string& texto, int largura) {
    return static_cast<int>(texto.size()) >= largura ? texto : std::string(largura - texto.size(), '0') + texto;
}

bool Branco(const std::string& s) { return plat::Trim(s).empty(); }

// 1-based, as the coupon layouts count characters.
std::string Trecho(const std::string& s, int inicio, int quantidade) { return plat::Copy(s, inicio, quantidade); }

// A line of 45 characters or more is split at 44.
void AdicionaDividida(TListaTextos& linhas, const std::string& linha) {
    // Only one split is made, so the second piece takes all the rest: 45 characters give 44 and 1,
    // and 100 give 44 and 56. Whatever still exceeds the paper width is cut by Ajusta at the end
    // of montaMensagemCupom.
    if (linha.size() >= 45) {
        linhas.push_back(linha.substr(0, 44));
        linhas.push_back(linha.substr(44));
    } else {
        linhas.push_back(linha);
    }
}

void Anexa(TListaTextos& destino, const TListaTextos& origem) { destino.insert(destino.end(), origem.begin(), origem.end()); }

// Returns a line of exactly the chosen width, cutting the excess or filling with blanks. With 48
// columns, a line holding the marker is fitted to 50, because the count includes marker characters
// that do not print as text.
std::string Ajusta(const std::string& linha, int colunas) {
    // A line carrying the printer's new-line marker prints two characters narrower.
    const int largura = linha.find("\\\"NL\\\"") != std::string::npos ? colunas + 2 : colunas;
    if (static_cast<int>(linha.size()) >= largura) return linha.substr(0, static_cast<std::size_t>(largura));
    return linha + std::string(static_cast<std::size_t>(largura) - linha.size(), ' ');
}

// The number is trimmed before padding, so surrounding blanks do not count towards the width:
// "PV", " 42 " and 10 give "PV0000000042".
std::string NumeroDav(const std::string& prefixo, const std::string& numero, int largura) {
    return prefixo + Zeros(plat::Trim(numero), largura);
}

} // namespace

// Replaces a template field written as name and width, such as $CLIENTE(10), with the value cut to
// that width. The search runs on an upper-cased copy that also becomes the result, so the line
// comes back in capitals even when the field is absent. "Nome: $CLIENTE(10)" with "Maria" gives
// "NOME: Maria"; a further call on the same line then capitalises the name too. Short values are
// not padded.
void TJixImp::substituiCampo(std::string& linha, const std::string& campo, const std::string& valor) {
    const std::string maiuscula = plat::UpperCase(linha);
    int tamanho = 0;
    std::string token = campo;
    const std::size_t pos = maiuscula.find(campo);
    if (pos != std::string::npos) {
        const std::size_t inicio = pos + campo.size();
        // The width runs from the end of the name to the next closing parenthesis. Without one,
        // the rest of the line is taken as both width and token, so "$FONE(12" at the end of a
        // line still yields 12.
        const std::size_t fecha = maiuscula.find(')', inicio);
        std::string largura =
            fecha == std::string::npos ? maiuscula.substr(inicio) : maiuscula.substr(inicio, fecha - inicio);
        token = campo + (fecha == std::string::npos ? largura : largura + ")");
        if (!largura.empty() && largura[0] == '(') largura.erase(0, 1);
        // A width that is not a number is reported to the user and counts as 0. The token is then
        // replaced by nothing instead of being printed raw.
        if (!plat::TryStrToInt(largura, tamanho)) {
            mostraMensagem("O campo " + campo + " foi definido na configuração sem o tamanho para impressão.", tmErro,
                           btOk);
            tamanho = 0;
        }
        if (tamanho < 0) tamanho = 0;
    }
    // The minimum keeps the cut within the value when the template allows more room than it fills.
    // The replacement below covers each place where the same field appears with the same width
    // text.
    const std::string cortado = valor.substr(0, std::min(valor.size(), static_cast<std::size_t>(tamanho)));
    linha = plat::ReplaceAll(maiuscula, token, cortado);
}

// Fills the configured template from the customer of the current closing. The two branches differ
// in what they do with empty data: outside a fuel station every template line is kept, at a
// station only the lines in which a value was placed.
TListaTextos TJixImp::linhasCliente() {
    TListaTextos linhas;
    const TParamsEcf* p = ParamsEcf();
    // Parameters, closing and customer may each be absent, and then the coupon simply carries no
    // customer lines.
    if (!p || !Encerramento || !Encerramento->Cliente) return linhas;
    const ClassCliente::TCliente& c = *Encerramento->Cliente;
    // The customer record keeps one address: it serves the billing, delivery and main choices.
    const bool comEndereco = p->ImprimeEndereco >= 0 && p->ImprimeEndereco <= 2;
    const auto enderecos = [&](std::string& l) {
        if (!comEndereco) return;
        substituiCampo(l, "$ENDERECO", c.Endereco);
        substituiCampo(l, "$NUMERO", c.Numero);
        substituiCampo(l, "$COMPLEMENTO", c.Complemento);
        substituiCampo(l, "$CIDADE", c.DescCidade);
        substituiCampo(l, "$CEP", c.Cep);
        substituiCampo(l, "$ESTADO", c.Estado);
        substituiCampo(l, "$BAIRRO", c.Bairro);
    };
    if (p->UsaPosto != "S") {
        // A customer without a name suppresses the whole block here, whatever other data the
        // record holds.
        if (c.Nome.empty()) return linhas;
        for (const std::string& modelo : p->DadosClienteConfigManual) {
            std::string l = plat::TrimRight(modelo);
            substituiCampo(l, "$CODIGO", c.CodCliente);
            substituiCampo(l, "$CLIENTE", c.Nome);
            substituiCampo(l, "$CNPJCPF", c.CGCCPF);
            substituiCampo(l, "$CONTATO", c.Contato);
            substituiCampo(l, "$INSCEST", c.InscEst);
            substituiCampo(l, "$FONE", c.Fone);
            enderecos(l);
            linhas.push_back(l);
        }
    } else {
        for (const std::string& modelo : p->DadosClienteConfigManual) {
            std::string l = modelo;
            // The untouched template line is kept to detect a substitution. substituiCampo changes
            // the case of the line even when it finds no field, so the test at the end of the loop
            // uses SameText instead of a plain comparison.
            const std::string lembrada = l;
            // Empty values skip the call on purpose of the later test: a line whose only field has
            // no data stays equal to its template and is dropped. Calling substituiCampo with an
            // empty value would erase the token and make the line look filled.
            if (!c.CodCliente.empty()) substituiCampo(l, "$CODIGO", c.CodCliente);
            if (!c.Nome.empty()) substituiCampo(l, "$CLIENTE", c.Nome);
            // The street decides for the whole address: when it is empty, none of the other
            // address fields is substituted.
            if (!c.Endereco.empty() && comEndereco) {
                substituiCampo(l, "$ENDERECO", c.Endereco);
                substituiCampo(l, "$BAIRRO", c.Bairro);
                substituiCampo(l, "$CIDADE", c.DescCidade);
                substituiCampo(l, "$CEP", c.Cep);
                substituiCampo(l, "$ESTADO", c.Estado);
                substituiCampo(l, "$NUMERO", c.Numero);
                substituiCampo(l, "$COMPLEMENTO", c.Complemento);
            }
            if (!c.CGCCPF.empty() || !c.InscEst.empty()) {
                substituiCampo(l, "$CNPJCPF", c.CGCCPF);
                substituiCampo(l, "$INSCEST", c.InscEst);
            }
            if (!c.Contato.empty()) substituiCampo(l, "$CONTATO", c.Contato);
            if (!c.Fone.empty()) substituiCampo(l, "$FONE", c.Fone);
            // Mileage and plate go together; either one being present replaces both fields, so a
            // plate without mileage prints 0 for $KM.
            if (Encerramento->Km != 0 || !Encerramento->Placa.empty()) {
                substituiCampo(l, "$KM", plat::FloatToStr(Encerramento->Km));
                substituiCampo(l, "$PLACA", Encerramento->Placa);
            }
            if (!Encerramento->Motorista.empty()) substituiCampo(l, "$MOTORISTA", Encerramento->Motorista);
            // Template lines in which nothing was substituted are dropped.
            if (!plat::SameText(l, lembrada)) linhas.push_back(l);
        }
    }
    while (!linhas.empty() && Branco(linhas.front())) linhas.erase(linhas.begin());
    while (!linhas.empty() && Branco(linhas.back())) linhas.pop_back();
    // Only the blank lines at both ends have been removed; those between filled lines stay as the
    // spacing of the template.
    return linhas;
}

// Always gives one line, unlike linhaVendedor and linhaPrazo, which give none when their data is
// missing. Without a controller or operator it reads "Operador...: -".
TListaTextos TJixImp::linhaOperador() {
    TControlePDV* c = ControlePDV();
    const TOperador* o = c ? c->operador.get() : nullptr;
    return {"Operador...: " + (o ? o->CodOper : std::string()) + "-" + (o ? o->Nome : std::string())};
}

TListaTextos TJixImp::linhaVendedor() {
    if (!Encerramento || !Encerramento->Vendedor || Encerramento->Vendedor->CodVendedor.empty()) return {};
    return {"Vendedor...: " + Encerramento->Vendedor->CodVendedor + "-" + Encerramento->Vendedor->Nome};
}

// The term hangs from the receivable of the closing, so each link is tested before the next is
// followed. A term without a code prints nothing.
TListaTextos TJixImp::linhaPrazo() {
    if (!Encerramento || !Encerramento->Receber || !Encerramento->Receber->CondPag) return {};
    const TCondPag& prazo = *Encerramento->Receber->CondPag;
    if (prazo.CodPrazo.empty()) return {};
    return {"Prazo......: " + prazo.CodPrazo + "-" + prazo.Descricao};
}

// Appends to linhasMensagem directly, so the list must exist before the call; montaMensagemCupom
// creates it. Positions in the codes are 1-based: from a CodBico "01-03", characters 1 and 2 give
// "B01" and characters 4 and 5 give "Bico03". Each reading has three decimals and is zero-filled
// to nine characters, separator included.
void TJixImp::linhasBicos() {
    if (!Encerramento || !Encerramento->Bicos) return;
    for (const auto& b : *Encerramento->Bicos) {
        linhasMensagem->push_back("T" + Trecho(b->CodTanque, 4, 2) + " B" + Trecho(b->CodBico, 1, 2) + " Bico" +
                                  Trecho(b->CodBico, 4, 2) + " EI" +
                                  Zeros(plat::FormatFloat("0.000", b->EncerranteInicial), 9) + " EF" +
                                  Zeros(plat::FormatFloat("0.000", b->EncerranteFinal), 9));
    }
}

// Gathers the phones and contracts of the sold items into at most two comma-separated lines.
// Cancelled items, chip products and items without serials are passed over, and only the first
// serial of an item is looked at.
void TJixImp::linhasFonesContratos() {
    const TParamsEcf* p = ParamsEcf();
    if (!p || p->ControleSerie != "S") return;
    std::string fones, contratos;
    TColProdutos& lista = ColProdutos();
    for (int i = 0; i < lista.Count(); ++i) {
        const classProduto::TProduto* item = lista.GetItem(i);
        if (!item || item->Cancelado || item->IsProdutoChip() || !item->Seriais || item->Seriais->Count() == 0) continue;
        const TSerial* s = item->Seriais->GetItem(0);
        if (!s) continue;
        if (!s->Telefone.empty()) fones += (fones.empty() ? "" : ",") + s->Telefone;
        if (!s->Contrato.empty()) contratos += (contratos.empty() ? "" : ",") + s->Contrato;
    }
    if (!fones.empty()) linhasMensagem->push_back("Fone(s)....: " + fones);
    if (!contratos.empty()) linhasMensagem->push_back("Contrato(s): " + contratos);
}

void TJixImp::linhasServicosTim() {
    // The empty list is tested as well as the null one, since otherwise the heading would print
    // with nothing beneath it.
    if (!Encerramento || !Encerramento->ServicosTim || Encerramento->ServicosTim->Count() == 0) return;
    linhasMensagem->push_back("Serviços TIM: ");
    for (const auto& s : *Encerramento->ServicosTim) linhasMensagem->push_back(s->Descricao);
}

// Sums the federal, state and municipal shares item by item and writes them as one sentence with
// source and key. The item's base is its printed total less its own surcharge and its share of the
// closing discount. For an item of 100 in a subtotal of 200 with a discount of 10, the base is 100
// - 100/200 * 10 = 95, and a 10% rate adds 9.50.
std::string TJixImp::textoTributosAproximados() {
    double federal = 0, estadual = 0, municipal = 0;
    std::string chave;
    bool primeiro = true;
    TColProdutos& lista = ColProdutos();
    // Only a closing marked "D" lowers the bases; with another indicator the closing value is not
    // spread over the items.
    const bool desconto = Encerramento && Encerramento->IndicadorDescAcresc == "D";
    for (int i = 0; i < lista.Count(); ++i) {
        const classProduto::TProduto* item = lista.GetItem(i);
        if (!item) continue;
        double base = item->TotalItemImpressora - item->AcrescimoVlr;
        // The subtotal is the divisor of the apportionment, so a zero subtotal leaves the base as
        // it is.
        if (desconto && Encerramento->SubTotal != 0)
            base -= item->TotalItemImpressora / Encerramento->SubTotal * Encerramento->VlrDescAcresc;
        // An item counts only when it is not cancelled, has an NCM or NBS code and carries a
        // tax-burden record.
        if ((item->CodigoNcm.empty() && item->CodigoNBS.empty()) || item->Cancelado || !item->CargaTributaria) continue;
        const TRegistroCargatrib& carga = *item->CargaTributaria;
        // The text has room for one key, so the key of the first counted item stands for all of
        // them.
        if (primeiro) {
            chave = carga.Chave;
            primeiro = false;
        }
        // The first character of the tax-situation code is the origin of the goods. Origins 0, 3,
        // 4 and 5 use the national federal rate and the others the imported one; an empty code
        // counts as 0. State and municipal rates do not depend on it.
        const char origem = item->CodTribut00.empty() ? '0' : item->CodTribut00[0];
        const bool nacional = origem == '0' || origem == '3' || origem == '4' || origem == '5';
        federal += base * (nacional ? carga.Aliqnac : carga.Aliqimp) / 100;
        estadual += base * carga.Estadual / 100;
        municipal += base * carga.Municipal / 100;
    }
    const auto valor = [](double v) { return plat::FormatFloat("###,###,##0.00", v); };
    std::string partes;
    if (federal > 0) partes = valor(federal) + " Federal";
    if (estadual > 0) {
        // The separator depends on whether a municipal part follows: "Federal, Estadual e
        // Municipal" with all three, "Federal e Estadual" with two.
        if (!partes.empty()) partes += municipal > 0 ? ", " : " e ";
        partes += valor(estadual) + " Estadual";
    }
    if (municipal > 0) {
        if (!partes.empty()) partes += " e ";
        partes += valor(municipal) + " Municipal";
    }
    // With no positive share the text is empty, which montaMensagemCupom takes as a sign to add no
    // line.
    if (partes.empty()) return "";
    const TParamsEcf* p = ParamsEcf();
    return "Trib aprox R$: " + partes + " Fonte: " + (p ? p->FonteTributoAprox : std::string()) + " " + chave;
}

// Builds the prefix as "#CEST#NCM#", or with the NBS code in place of the NCM for services.
// Missing codes leave their separators standing, so the positions stay recognisable: a product
// with neither gives "###".
std::string TJixImp::prefixoDescricaoItem(const classProduto::TProduto& produto) {
    std::string prefixo = "#";
    if (produto.TipoProd != "S") {
        // For goods the CEST appears only under tax substitution with a zero rate; for services,
        // below, it is enough that it is filled.
        if (produto.SubsTrib == "S" && produto.Aliquota == 0 && !produto.Cest.empty()) prefixo += produto.Cest;
        prefixo += "#";
        if (!produto.CodigoNcm.empty()) prefixo += produto.CodigoNcm;
    } else {
        if (!produto.Cest.empty()) prefixo += produto.Cest;
        prefixo += "#";
        if (!produto.CodigoNBS.empty()) prefixo += produto.CodigoNBS;
    }
    return prefixo + "#";
}

// Rebuilds the closing message from scratch, so repeated calls do not accumulate lines. The order
// of the blocks is the order on paper. Closing, controller and company may each be null, which is
// why the blocks test them separately. Helpers either return lines for Anexa or write to
// linhasMensagem, the same list as m.
void TJixImp::montaMensagemCupom() {
    if (!linhasMensagem) linhasMensagem = std::make_unique<TListaTextos>();
    TListaTextos& m = *linhasMensagem;
    m.clear();
    const TParamsEcf& cfg = CriaParamsEcf();
    TEncerramento* enc = Encerramento;
    TControlePDV* controle = ControlePDV();
    const TEmpresa* empresa = EmpresaPdv();

    // 1. The PAF-ECF digest.
    AdicionaDividida(m, "MD-5:" + cfg.MD5PAF);

    // 2. Documents imported into the coupon.
    if (cfg.ImpMSGDocAux == "S" && enc) {
        // Quotation and order share this one line: when both were imported, their numbers follow
        // each other on it.
        std::string linha;
        if (enc->Orcamento && !plat::Trim(enc->Orcamento->Codigo).empty()) {
            const std::string& n = enc->Orcamento->Codigo;
            // The first matching option wins: pre-sale, then service order, then plain DAV. The
            // service-order number is padded to 10 digits, the plain one to 13.
            if (cfg.usaPreVenda)
                linha += NumeroDav("PV", n, 10);
            else if (cfg.UtilizaDavOs || enc->Orcamento->Inteiro == 3 || cfg.ImportaOSQuelmoSeguro)
                linha += NumeroDav("DAV-OS", n, 10);
            else
                linha += NumeroDav("DAV", n, 13);
        }
        if (enc->Pedido && !plat::Trim(enc->Pedido->CodPedido).empty()) {
            const std::string& n = enc->Pedido->CodPedido;
            // Same precedence as for the quotation, with one more case before the last: under
            // PAF-ECF the stored ID_DAVPV is printed unpadded behind a prefix chosen by TipoDAV.
            if (cfg.usaPreVenda)
                linha += NumeroDav("PV", n, 10);
            else if (cfg.UtilizaDavOs || cfg.ImportaOSQuelmoSeguro)
                linha += NumeroDav("DAV-OS", n, 10);
            else if (cfg.UtilizaPAFECF)
                linha += (enc->Pedido->TipoDAV == "D" ? "DAV" : "PV") + enc->Pedido->ID_DAVPV;
            else
                linha += NumeroDav("DAV", n, 13);
        }
        if (!Branco(linha)) m.push_back(linha);
    }

    // 3. The linked invoice.
    if (const std::string nf = getNumeroNF(); !nf.empty()) m.push_back("NF: " + nf);

    // 4. Nozzle readings of a fuel station.
    if (cfg.UsaPosto == "S" && cfg.ImpEncMsgPromo && enc && enc->Bicos && enc->Bicos->Count() > 0) linhasBicos();

    // 5. Automatic sale.
    if (controle && controle->isVendaAutomatica()) m.push_back("AUTO");

    // 6 and 7. State programmes; they need the company, which the front end loads.
    if (cfg.UsaCupomMania && empresa) {
        m.push_back("CUPOM MANIA, CONCORRA A PRÊMIOS");
        // The text to send joins the first eight characters of the company's CGC, today's date,
        // the coupon number and three characters of the till number from the second on, so till
        // "0012" contributes "012".
        m.push_back("ENVIE SMS P/ 6789: " + Trecho(empresa->CGC, 1, 8) + plat::FormatDateTime("ddmmyy", plat::Date()) +
                    getNumeroCupom() + Trecho(getNumeroCaixa(), 2, 3));
    }
    if (empresa && empresa->Estado == "PB") {
        m.push_back("PARAÍBA LEGAL - RECEITA CIDADÃ");
        m.push_back("TORPEDO PREMIADO:");
        std::string digitos;
        // Punctuation is dropped before cutting, so that nine real digits remain:
        // "12.345.678/0001-99" gives "123456780". A shorter number is zero-filled to nine.
        for (char ch : empresa->CGC)
            if (ch >= '0' && ch <= '9') digitos += ch;
        digitos = Zeros(digitos.substr(0, 9), 9);
        // Scaling by the configured decimals turns the total into a number without a separator:
        // with two decimals, 12.5 becomes 1250.
        double escala = 1;
        for (int i = 0; i < cfg.DecimaisValor; ++i) escala *= 10;
        const double total = enc ? (enc->SubTotal + enc->VlrDescAcresc) * escala : 0;
        m.push_back(digitos + " " + plat::FormatDateTime("ddmmyyyy", plat::Date()) + " " + getNumeroCupom() + " " +
                    plat::FloatToStr(total));
    }

    // 8. Approximate taxes.
    if (cfg.CalcTributoAprox) {
        const std::string tributos = textoTributosAproximados();
        if (!Branco(tributos)) AdicionaDividida(m, tributos);
    }

    // 9. The economic TEF print: the single card's voucher inside the message.
    if (cfg.ImpressaoEconomicaTEF == 1 && enc && enc->Cartoes && enc->Cartoes->Count() == 1 && cfg.UsaPosto != "S") {
        const TCartao* cartao = enc->Cartoes->GetItem(0);
        // A voucher made only of blank lines is left out. Once one line has text, the whole
        // voucher is added, inner blank lines included, to keep its layout.
        const bool temTexto = cartao && std::any_of(cartao->Via1.begin(), cartao->Via1.end(),
                                                    [](const std::string& l) { return !Branco(l); });
        if (temTexto)
            for (const std::string& l : cartao->Via1) m.push_back(plat::Trim(l));
    }

    // 10. The customer.
    if (cfg.ImpDadosCliente == "S" && !omiteCliente) Anexa(m, linhasCliente());

    // 11. What the customer saved.
    if (controle && controle->possuiMensagemEconomia()) {
        // Savings are the price reduction times quantity, plus the item's discount, less its
        // surcharge. Two units at 9 instead of 10 with a 0.50 discount save 2.50.
        double economia = 0;
        TColProdutos& lista = ColProdutos();
        for (int i = 0; i < lista.Count(); ++i) {
            const classProduto::TProduto* item = lista.GetItem(i);
            if (!item || item->Cancelado || item->ExcluidoTotais) continue;
            economia += item->Quantidade * (item->PrecoOriginal - item->PrecoUnit) + item->DescontoVlr - item->AcrescimoVlr;
        }
        // A closing discount adds to the savings and any other indicator subtracts, so a surcharge
        // can bring the total to zero or below, in which case no line is printed.
        if (enc) economia += enc->IndicadorDescAcresc == "D" ? enc->VlrDescAcresc : -enc->VlrDescAcresc;
        if (economia > 0 && cfg.ImprimeMsgDesconto == "S")
            m.push_back(plat::Format("NESTA COMPRA VOCÊ ECONOMIZOU %m", {economia}));
    }

    // 12. The till.
    if (cfg.ImpNumMaqCupom) m.push_back("Numero do PDV: " + Zeros(plat::Trim(cfg.Pdv), 4));

    // 13 and 17. The fixed messages, first or last by the priority option.
    const auto fixas = [&] {
        // Blank messages are skipped, so unused settings leave no gaps. The lambda serves two
        // places under opposite conditions, so the messages appear once per coupon.
        for (const std::string* f : {&cfg.MensagemFixa, &cfg.MensagemFixa2, &cfg.MensagemFixa3})
            if (!Branco(*f)) m.push_back(*f);
    };
    if (cfg.PrioridadeMensagemFixa) fixas();

    // 14. The closing's free text.
    if (enc && !Branco(enc->TextoLivre)) m.push_back(enc->TextoLivre);

    // 15. Term, seller and operator.
    Anexa(m, linhaPrazo());
    Anexa(m, linhaVendedor());
    Anexa(m, linhaOperador());

    // 16. Phones, contracts and mobile services.
    linhasFonesContratos();
    linhasServicosTim();

    if (!cfg.PrioridadeMensagemFixa) fixas();

    // Must stay last: it fits all lines gathered above to the paper width, and one added after it
    // would go out unfitted. Longer lines are cut here, not wrapped.
    for (std::string& l : m) l = Ajusta(l, colunas);
}
