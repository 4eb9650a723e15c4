/*
 * Keeps the state of a fiscal receipt printer in memory and applies commands to it, answering each
 * refused command with an Erro. One document is open at a time: an opening call takes the next
 * coo, later calls add items, payments or lines, and the closing call files it in mfd through
 * Documenta. Closed coupons feed the day's totals, which ReducaoZ copies into memoriaFiscal and
 * then zeroes. Sintegra builds its fixed-width registers from those Z records alone, so sales show
 * up there only after a reduction. Ajusta, Estado, Grava and Carrega move the state to and from
 * JSON.
 */
#include "modelofiscal.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace emu {

namespace {

// Seconds since 1970 of a local calendar moment (no time zone involved).
long long ParaSegundos(const std::string& texto) {
    int d = 0, m = 0, a = 0, h = 0, n = 0, s = 0;
    // The three date fields are required and the time is optional, so "05/03/2024" means midnight.
    // Text that yields fewer than three numbers gives 0, which later code sees as 01/01/1970.
    if (std::sscanf(texto.c_str(), "%d/%d/%d %d:%d:%d", &d, &m, &a, &h, &n, &s) < 3) return 0;
    std::tm t{};
    t.tm_mday = d;
    t.tm_mon = m - 1;
    t.tm_year = a - 1900;
    t.tm_hour = h;
    t.tm_min = n;
    t.tm_sec = s;
    // timegm reads the fields as UTC, so no zone or daylight rule shifts them and Formata, which
    // uses gmtime_r, gives back the same wall-clock values.
    return static_cast<long long>(::timegm(&t));
}

std::string Formata(long long segundos, const char* formato) {
    std::time_t t = static_cast<std::time_t>(segundos);
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    // The expanded text must fit in 63 characters plus the terminator; strftime leaves the buffer
    // contents unspecified when it does not.
    char buf[64];
    std::strftime(buf, sizeof buf, formato, &tm);
    return buf;
}

// "dd/mm/yyyy" compared as a date.
long long Dia(const std::string& data) { return ParaSegundos(data + " 00:00:00") / 86400; }

// These words are the ones Ajusta reads under "paper", so a saved state restores the same paper
// level.
const char* NomePapel(Papel p) { return p == Papel::Ok ? "ok" : p == Papel::PoucoPapel ? "near_end" : "out"; }

// The keys written here must match those read by ItensDeJson, since Grava and Carrega pass the
// day's items and those of each Z record through this pair.
nlohmann::json ItensJson(const std::vector<ItemVendido>& itens) {
    nlohmann::json a = nlohmann::json::array();
    for (const auto& i : itens)
        a.push_back({{"coo", i.coo}, {"number", i.numero}, {"code", i.codigo}, {"rate", i.aliquota},
                     {"quantity_thousandths", i.quantidadeMil}, {"net_cents", i.liquidoCent}});
    return a;
}

std::vector<ItemVendido> ItensDeJson(const nlohmann::json& a) {
    std::vector<ItemVendido> itens;
    // Anything but an array gives an empty list, and a key missing from an element takes zero or
    // empty text.
    if (!a.is_array()) return itens;
    for (const auto& j : a)
        itens.push_back({j.value("coo", 0), j.value("number", 0), j.value("code", std::string()),
                         j.value("rate", std::string()), j.value("quantity_thousandths", 0LL), j.value("net_cents", 0LL)});
    return itens;
}

// A text field of a Sintegra register: cut to its width and blank-filled on the right.
std::string TextoSintegra(const std::string& texto, std::size_t largura) {
    std::string t = texto.substr(0, std::min(texto.size(), largura));
    t.resize(largura, ' ');
    return t;
}

// A numeric field: its digits, zero-filled on the left to the width (the rightmost when longer).
std::string NumeroSintegra(const std::string& texto, int largura) {
    std::string d;
    for (char c : texto)
        if (c >= '0' && c <= '9') d += c;
    // With width 5, "12.345-6" becomes 123456 and then 23456; with width 8 it becomes 00123456.
    if (static_cast<int>(d.size()) > largura) d = d.substr(d.size() - static_cast<std::size_t>(largura));
    return std::string(static_cast<std::size_t>(largura) - d.size(), '0') + d;
}

// The state of a postal code, by the published ranges of the first five digits; "" when the code
// has fewer digits. The libraries whose Sintegra call takes the address without the state fill
// register 10's state from it.
std::string UfDoCep(const std::string& cep) {
    std::string d;
    for (char c : cep)
        if (c >= '0' && c <= '9') d += c;
    if (d.size() < 5) return "";
    const int p = std::stoi(d.substr(0, 5));
    // Each entry holds the last prefix of a range, inclusive, and the search takes the first one
    // not below p, so the table must stay in ascending order. A state with separate ranges appears
    // more than once. For "88010-000", p is 88010: it is above 87999 and within 89999, which gives
    // SC.
    static const struct {
        int ate;
        const char* uf;
    } faixas[] = {{999, ""},    {19999, "SP"}, {28999, "RJ"}, {29999, "ES"}, {39999, "MG"}, {48999, "BA"},
                  {49999, "SE"}, {56999, "PE"}, {57999, "AL"}, {58999, "PB"}, {59999, "RN"}, {63999, "CE"},
                  {64999, "PI"}, {65999, "MA"}, {68899, "PA"}, {68999, "AP"}, {69299, "AM"}, {69399, "RR"},
                  {69899, "AM"}, {69999, "AC"}, {72799, "DF"}, {72999, "GO"}, {73699, "DF"}, {76799, "GO"},
                  {76999, "RO"}, {77999, "TO"}, {78899, "MT"}, {78999, "RO"}, {79999, "MS"}, {87999, "PR"},
                  {89999, "SC"}, {99999, "RS"}};
    for (const auto& f : faixas)
        if (p <= f.ate) return f.uf;
    return "";
}

// "dd/mm/yyyy" as "yyyymmdd".
std::string DataSintegra(const std::string& data) {
    // Only the length is tested: "05/03/2024" becomes 20240305, and text of another length becomes
    // eight zeros.
    return data.size() == 10 ? data.substr(6, 4) + data.substr(3, 2) + data.substr(0, 2) : std::string(8, '0');
}

} // namespace

// Pads to a minimum width and drops the sign, so -42 at width 5 gives 00042. Unlike NumeroSintegra
// it does not cut: a number with more digits than the width comes back whole, so fixed-width
// callers need values that fit.
std::string Digitos(long long valor, int largura) {
    std::string s = std::to_string(valor < 0 ? -valor : valor);
    if (static_cast<int>(s.size()) < largura) s.insert(0, static_cast<std::size_t>(largura) - s.size(), '0');
    return s;
}

// Spaces are skipped wherever they stand, so "12 3" gives 123, and any other non-digit makes the
// whole result 0. A caller therefore can't tell a real zero from invalid or blank text.
long long ParaInteiro(const std::string& texto) {
    long long v = 0;
    bool algum = false;
    for (char c : texto) {
        if (c == ' ') continue;
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
        algum = true;
    }
    return algum ? v : 0;
}

ModeloFiscal::ModeloFiscal() = default;

void ModeloFiscal::Reinicia(const nlohmann::json& inicial) {
    *this = ModeloFiscal();
    // The object is first replaced by a new one, so whatever the given JSON does not mention has
    // its initial value, open document and records included.
    Ajusta(inicial);
}

// Works as a partial update: a key that is absent leaves its field alone, and a value that is not
// an object changes nothing. The open document, the day totals and the records are not read here;
// Carrega restores the last two itself.
void ModeloFiscal::Ajusta(const nlohmann::json& j) {
    if (!j.is_object()) return;
    auto texto = [&](const char* k, std::string& v) { if (j.contains(k)) v = j[k].get<std::string>(); };
    auto inteiro = [&](const char* k, int& v) { if (j.contains(k)) v = j[k].get<int>(); };
    texto("serial", serie);
    texto("model", modelo);
    texto("firmware", firmware);
    texto("mf_letter", mfAdicional);
    texto("user_cnpj", cnpjUsuario);
    texto("user_ie", ieUsuario);
    inteiro("ecf", numeroEcf);
    inteiro("coo", coo);
    inteiro("ccf", ccf);
    inteiro("cro", cro);
    inteiro("crz", crz);
    inteiro("gnf", gnf);
    inteiro("cdc", cdc);
    inteiro("grg", grg);
    if (j.contains("grand_total")) grandeTotalCent = j["grand_total"].get<long long>();
    texto("business_date", dataMovimento);
    if (j.contains("day_closed")) diaEncerrado = j["day_closed"].get<bool>();
    texto("clock", relogioFixo);
    if (j.contains("clock_offset_seconds")) deslocamentoSegundos = j["clock_offset_seconds"].get<long long>();
    // Both clock keys write the same field, so the minutes win when the two are present.
    if (j.contains("clock_skew_minutes")) deslocamentoSegundos = j["clock_skew_minutes"].get<long long>() * 60;
    if (j.contains("rates")) {
        // A given rate list replaces the old one entirely. Percentages are stored in hundredths,
        // and the added 0.5 rounds to the nearest: 1206.9999 from the multiplication becomes 1207
        // instead of 1206.
        aliquotas.clear();
        for (const auto& a : j["rates"])
            aliquotas.push_back({a["code"].get<std::string>(),
                                 static_cast<int>(a["percent"].get<double>() * 100 + 0.5)});
    }
    if (j.contains("paper")) {
        const std::string p = j["paper"].get<std::string>();
        // A word other than "out" or "near_end" counts as paper present.
        papel = p == "out" ? Papel::SemPapel : p == "near_end" ? Papel::PoucoPapel : Papel::Ok;
    }
    if (j.contains("drawer")) gavetaAberta = j["drawer"].get<std::string>() == "open";
    if (j.contains("dst")) horarioVerao = j["dst"].get<bool>();
}

// Gives the whole state as JSON, both stored fields and values computed on the spot, such as the
// printer time, subtotal and change. Grava starts from this result, so a key renamed here must
// also change in Ajusta or Carrega.
nlohmann::json ModeloFiscal::Estado() const {
    nlohmann::json j;
    j["serial"] = serie;
    j["model"] = modelo;
    j["firmware"] = firmware;
    j["mf_letter"] = mfAdicional;
    j["user_cnpj"] = cnpjUsuario;
    j["user_ie"] = ieUsuario;
    j["ecf"] = numeroEcf;
    j["coo"] = coo;
    j["ccf"] = ccf;
    j["cro"] = cro;
    j["crz"] = crz;
    j["gnf"] = gnf;
    j["cdc"] = cdc;
    j["grg"] = grg;
    j["grand_total"] = grandeTotalCent;
    j["business_date"] = dataMovimento;
    j["day_closed"] = diaEncerrado;
    j["clock"] = relogioFixo;
    j["clock_offset_seconds"] = deslocamentoSegundos;
    j["printer_time"] = DataHora("%d/%m/%Y %H:%M:%S");
    nlohmann::json r = nlohmann::json::array();
    for (const auto& a : aliquotas) r.push_back({{"code", a.codigo}, {"percent", a.centesimos / 100.0}});
    j["rates"] = r;
    // Both name tables are indexed by the number of the enum value, so their order must follow the
    // declarations of Documento and FaseCupom.
    const char* docs[] = {"none", "coupon", "non_fiscal", "linked", "management"};
    const char* fases[] = {"items", "totalised", "paying", "paid"};
    j["document"] = docs[static_cast<int>(documento)];
    j["coupon_phase"] = fases[static_cast<int>(fase)];
    nlohmann::json it = nlohmann::json::array();
    for (const auto& i : itens)
        it.push_back({{"number", i.numero}, {"code", i.codigo}, {"description", i.descricao}, {"rate", i.aliquota},
                      {"quantity_thousandths", i.quantidadeMil}, {"unit_cents", i.unitarioCent},
                      {"total_cents", i.totalCent}, {"discount_cents", i.descontoCent}, {"cancelled", i.cancelado}});
    j["items"] = it;
    j["adjustment"] = ajusteCent;
    nlohmann::json pg = nlohmann::json::array();
    for (const auto& p : pagamentos) pg.push_back({{"totalizer", p.totalizador}, {"cents", p.valorCent}});
    j["payments"] = pg;
    j["subtotal"] = SubtotalCent();
    j["change"] = TrocoCent();
    j["last_document"] = ultimoDocumento;
    j["day_totals"] = totaisDia;
    j["day_non_fiscal"] = naoFiscaisDia;
    j["day_payments"] = pagamentosDia;
    j["day_cancellations"] = cancelamentosDiaCent;
    j["day_discounts"] = descontosDiaCent;
    j["day_surcharges"] = acrescimosDiaCent;
    j["day_items"] = ItensJson(itensDia);
    j["cash"] = caixaCent;
    j["paper"] = NomePapel(papel);
    j["drawer"] = gavetaAberta ? "open" : "closed";
    j["dst"] = horarioVerao;
    nlohmann::json mf = nlohmann::json::array();
    for (const auto& r2 : memoriaFiscal)
        mf.push_back({{"crz", r2.crz}, {"date", r2.data}, {"coo", r2.coo}, {"grand_total", r2.grandeTotalCent},
                      {"totals", r2.totais}, {"cancellations", r2.cancelamentosCent},
                      {"discounts", r2.descontosCent}, {"surcharges", r2.acrescimosCent},
                      {"first_coo", r2.cooInicial}, {"items", ItensJson(r2.itens)}});
    j["fiscal_memory"] = mf;
    nlohmann::json md = nlohmann::json::array();
    for (const auto& d : mfd)
        md.push_back({{"coo", d.coo}, {"kind", d.tipo}, {"moment", d.dataHora}, {"lines", d.linhas}});
    j["mfd"] = md;
    return j;
}

void ModeloFiscal::Grava(const std::string& arquivo) const {
    nlohmann::json j = Estado();
    // Counters, day and fiscal records only: an open document does not survive the program.
    for (const char* k : {"document", "coupon_phase", "items", "adjustment", "payments", "subtotal", "change",
                          "printer_time"})
        j.erase(k);
    std::ofstream f(arquivo, std::ios::trunc);
    f << j.dump();
}

// Returns false, with the state untouched, when the file can't be opened or does not hold a JSON
// object. Otherwise Ajusta takes the settings and counters, and the rest of the method restores
// the day's totals and the records.
bool ModeloFiscal::Carrega(const std::string& arquivo) {
    std::ifstream f(arquivo);
    if (!f) return false;
    // With exceptions turned off, malformed text yields a discarded value, which the next line
    // tests.
    nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    Ajusta(j);
    ultimoDocumento = j.value("last_document", std::string());
    totaisDia = j.value("day_totals", std::map<std::string, long long>());
    naoFiscaisDia = j.value("day_non_fiscal", std::map<std::string, long long>());
    pagamentosDia = j.value("day_payments", std::map<std::string, long long>());
    cancelamentosDiaCent = j.value("day_cancellations", 0LL);
    descontosDiaCent = j.value("day_discounts", 0LL);
    acrescimosDiaCent = j.value("day_surcharges", 0LL);
    itensDia = ItensDeJson(j.value("day_items", nlohmann::json::array()));
    caixaCent = j.value("cash", 0LL);
    // Both record lists are emptied before they are filled, so loading replaces what was in memory
    // instead of adding to it.
    memoriaFiscal.clear();
    for (const auto& r : j.value("fiscal_memory", nlohmann::json::array())) {
        RegistroMF m;
        m.crz = r["crz"];
        m.data = r["date"];
        m.coo = r["coo"];
        m.grandeTotalCent = r["grand_total"];
        m.totais = r["totals"].get<std::map<std::string, long long>>();
        m.cancelamentosCent = r["cancellations"];
        m.descontosCent = r["discounts"];
        m.acrescimosCent = r.value("surcharges", 0LL);
        // A record without a first coo falls back to the coo of the reduction itself, and to 0 if
        // that is absent too.
        m.cooInicial = r.value("first_coo", r.value("coo", 0));
        m.itens = ItensDeJson(r.value("items", nlohmann::json::array()));
        memoriaFiscal.push_back(m);
    }
    mfd.clear();
    for (const auto& d : j.value("mfd", nlohmann::json::array()))
        mfd.push_back({d["coo"].get<int>(), d["kind"].get<std::string>(), d["moment"].get<std::string>(),
                       d["lines"].get<std::vector<std::string>>()});
    return true;
}

long long ModeloFiscal::Agora() const {
    long long base;
    // A fixed clock stands still: each call gives the same moment until the text or the offset
    // changes.
    if (!relogioFixo.empty()) {
        base = ParaSegundos(relogioFixo);
    } else {
        std::time_t t = std::time(nullptr);
        std::tm tm{};
        ::localtime_r(&t, &tm);
        // The local calendar fields are encoded as if they were UTC, in the same way as
        // ParaSegundos does, so both branches give wall-clock seconds that can be formatted and
        // compared alike.
        base = static_cast<long long>(::timegm(&tm));
    }
    // The offset applies to the fixed clock as well, so a clock at 10:00:00 with an offset of 3600
    // reads 11:00:00.
    return base + deslocamentoSegundos;
}

std::string ModeloFiscal::DataHora(const char* formato) const { return Formata(Agora(), formato); }

std::string ModeloFiscal::DataMovimento() const {
    return dataMovimento.empty() ? DataHora("%d/%m/%Y") : dataMovimento;
}

// Decides whether a document may open and also moves the business day on, so it is more than a
// test. With an open day of 10/05, a clock at 11/05 gives ZPendente. Once that day is closed,
// 10/05 gives DiaEncerrado, while 11/05 clears the old date and starts the new day.
Erro ModeloFiscal::PodeEmitir() {
    if (papel == Papel::SemPapel) return Erro::SemPapel;
    const std::string hoje = DataHora("%d/%m/%Y");
    if (!dataMovimento.empty()) {
        if (diaEncerrado) {
            if (Dia(hoje) <= Dia(dataMovimento)) return Erro::DiaEncerrado;
            dataMovimento.clear();
            diaEncerrado = false;
        } else if (Dia(hoje) > Dia(dataMovimento)) {
            return Erro::ZPendente;
        }
    }
    // The first document fixes the business date, which then stays the same past midnight until a
    // reduction closes the day.
    if (dataMovimento.empty()) dataMovimento = hoje;
    return Erro::Nenhum;
}

// The record takes the current coo, so callers must have advanced the counter already, either on
// opening the document or just before this call. The type kept in ultimoDocumento later decides
// whether a linked receipt or a cancellation is allowed.
void ModeloFiscal::Documenta(const std::string& tipo, std::vector<std::string> linhas) {
    ultimoDocumento = tipo;
    mfd.push_back({coo, tipo, DataHora("%d/%m/%Y %H:%M:%S"), std::move(linhas)});
}

// Turns the rate text of a sale into the key used in the day totals, or "" when it is unknown.
// "F1" loses its digit and gives "F"; "01" becomes "T01" and is accepted only if the rate table
// holds that code.
std::string ModeloFiscal::CodigoTotal(const std::string& aliquota) const {
    std::string a;
    for (char c : aliquota)
        if (c != ' ') a += c;
    if (a.empty()) return "";
    // Fixed codes: "F", "I", "N" with or without a service "S" and the vendors' digit suffixes.
    std::string letras;
    for (char c : a)
        if (c < '0' || c > '9') letras += c;
    if (letras == "F" || letras == "I" || letras == "N" || letras == "SF" || letras == "SI" || letras == "SN" ||
        letras == "FS" || letras == "IS" || letras == "NS")
        return letras;
    // Only two-digit numbers above zero get the prefix; other text must match a table code
    // exactly.
    if (a.size() == 2 && ParaInteiro(a) > 0) a = "T" + a;
    for (const auto& r : aliquotas)
        if (r.codigo == a) return a;
    return "";
}

Erro ModeloFiscal::AbreCupom() {
    if (documento != Documento::Nenhum) return Erro::DocumentoAberto;
    // This check comes before the counter moves, so a refused opening uses up no coo.
    if (Erro e = PodeEmitir(); e != Erro::Nenhum) return e;
    ++coo;
    documento = Documento::Cupom;
    fase = FaseCupom::Itens;
    itens.clear();
    pagamentos.clear();
    ajusteCent = 0;
    linhasDocumento.clear();
    return Erro::Nenhum;
}

Erro ModeloFiscal::VendeItem(const std::string& codigo, const std::string& descricao, const std::string& aliquota,
                             long long quantidadeMil, long long unitarioCent, long long totalCent) {
    if (documento != Documento::Cupom) return Erro::CupomNaoAberto;
    if (fase != FaseCupom::Itens) return Erro::CupomTotalizado;
    if (papel == Papel::SemPapel) return Erro::SemPapel;
    const std::string total = CodigoTotal(aliquota);
    if (total.empty()) return Erro::AliquotaInvalida;
    if (quantidadeMil <= 0 || unitarioCent < 0) return Erro::ValorInvalido;
    Item i;
    // Cancelled items stay in the list, so a number equals the position plus one and does not
    // shift during the coupon. CancelaItem relies on this.
    i.numero = static_cast<int>(itens.size()) + 1;
    i.codigo = codigo;
    i.descricao = descricao;
    i.aliquota = total;
    i.quantidadeMil = quantidadeMil;
    i.unitarioCent = unitarioCent;
    // A total given by the caller wins; otherwise it is computed and rounded half up to the cent.
    // For 1500 thousandths at 333 cents, 499500 + 500 is 500000, which gives 500 cents.
    i.totalCent = totalCent > 0 ? totalCent : (quantidadeMil * unitarioCent + 500) / 1000;
    itens.push_back(i);
    linhasDocumento.push_back(Digitos(i.numero, 3) + " " + codigo + " " + descricao);
    return Erro::Nenhum;
}

// Acts on the last item sold and replaces any discount it already had. The discount must be below
// the item's total, so the item keeps a value of at least one cent.
Erro ModeloFiscal::DescontoItem(long long valorCent) {
    if (documento != Documento::Cupom || itens.empty()) return Erro::SemItens;
    if (fase != FaseCupom::Itens) return Erro::CupomTotalizado;
    Item& i = itens.back();
    if (i.cancelado || valorCent <= 0 || valorCent >= i.totalCent) return Erro::ValorInvalido;
    i.descontoCent = valorCent;
    return Erro::Nenhum;
}

Erro ModeloFiscal::CancelaItem(int numero) {
    if (documento != Documento::Cupom) return Erro::CupomNaoAberto;
    if (fase != FaseCupom::Itens) return Erro::CupomTotalizado;
    if (numero < 1 || numero > static_cast<int>(itens.size()) || itens[numero - 1].cancelado)
        return Erro::ItemInexistente;
    itens[numero - 1].cancelado = true;
    // The net value goes to the day's cancellations at once. FechaCupom and CancelaCupom skip
    // items with this flag, which keeps the amount from being counted twice.
    cancelamentosDiaCent += itens[numero - 1].totalCent - itens[numero - 1].descontoCent;
    return Erro::Nenhum;
}

long long ModeloFiscal::SubtotalCent() const {
    long long s = 0;
    for (const auto& i : itens)
        if (!i.cancelado) s += i.totalCent - i.descontoCent;
    return s + ajusteCent;
}

long long ModeloFiscal::PagoCent() const {
    long long s = 0;
    for (const auto& p : pagamentos) s += p.valorCent;
    return s;
}

// What is still to be paid, or 0 once payments cover the subtotal; the excess appears in TrocoCent
// instead.
long long ModeloFiscal::SaldoCent() const {
    if (documento != Documento::Cupom) return 0;
    const long long falta = SubtotalCent() - PagoCent();
    return falta > 0 ? falta : 0;
}

long long ModeloFiscal::TrocoCent() const {
    if (documento != Documento::Cupom || fase != FaseCupom::Pago) return 0;
    // This can't be negative: the phase becomes Pago only when payments reach the subtotal, and
    // items, adjustments and payments are refused from then on. Paying 2000 for 1990 gives 10.
    return PagoCent() - SubtotalCent();
}

// Negative values are discounts, positive ones surcharges, and zero simply totalises the coupon.
// The phase then leaves Itens, so this succeeds once per coupon and no item can be added or
// cancelled afterwards.
Erro ModeloFiscal::AjustaSubtotal(long long valorCent) {
    if (documento != Documento::Cupom) return Erro::CupomNaoAberto;
    if (fase != FaseCupom::Itens) return Erro::CupomTotalizado;
    bool algum = false;
    for (const auto& i : itens) algum = algum || !i.cancelado;
    if (!algum) return Erro::SemItens;
    // The adjustment is still zero at this point, so the limit is the plain sum of the items: on
    // 1000 cents, -999 passes and -1000 is refused.
    if (valorCent < 0 && -valorCent >= SubtotalCent()) return Erro::ValorInvalido;
    ajusteCent = valorCent;
    fase = FaseCupom::Totalizado;
    return Erro::Nenhum;
}

Erro ModeloFiscal::Paga(const std::string& totalizador, long long valorCent) {
    if (documento != Documento::Cupom) return Erro::CupomNaoAberto;
    if (fase == FaseCupom::Pago) return Erro::CupomTotalizado;
    bool algum = false;
    for (const auto& i : itens) algum = algum || !i.cancelado;
    if (!algum) return Erro::SemItens;
    if (valorCent <= 0) return Erro::ValorInvalido;
    if (totalizador.empty()) return Erro::TotalizadorInvalido;
    pagamentos.push_back({totalizador, valorCent});
    // Payment may begin straight from the item phase, without AjustaSubtotal. On a subtotal of
    // 1000, a payment of 600 leads to Pagando and a further 400 to Pago, the phase FechaCupom
    // demands.
    fase = PagoCent() >= SubtotalCent() ? FaseCupom::Pago : FaseCupom::Pagando;
    return Erro::Nenhum;
}

Erro ModeloFiscal::FechaCupom(const std::vector<std::string>& mensagem) {
    if (documento != Documento::Cupom) return Erro::CupomNaoAberto;
    if (fase != FaseCupom::Pago) return Erro::CupomNaoTotalizado;
    // The total is taken while the items and the adjustment still exist, since both are cleared at
    // the end.
    const long long total = SubtotalCent();
    for (const auto& i : itens) {
        if (i.cancelado) continue;
        totaisDia[i.aliquota] += i.totalCent - i.descontoCent;
        descontosDiaCent += i.descontoCent;
        itensDia.push_back({coo, i.numero, i.codigo, i.aliquota, i.quantidadeMil, i.totalCent - i.descontoCent});
    }
    if (ajusteCent < 0) descontosDiaCent += -ajusteCent;
    if (ajusteCent > 0) acrescimosDiaCent += ajusteCent;
    // Each form of payment is booked with the amount handed over, while cash and grand total take
    // the coupon's value: for 2000 paid on 1990, the payment total grows by 2000 and the other two
    // by 1990.
    for (const auto& p : pagamentos) pagamentosDia[p.totalizador] += p.valorCent;
    caixaCent += total;
    grandeTotalCent += total;
    // Kept so that CancelaCupom can take back the coupon's value after its items are gone.
    ultimoCupomCent = total;
    ++ccf;
    std::vector<std::string> linhas = linhasDocumento;
    linhas.insert(linhas.end(), mensagem.begin(), mensagem.end());
    Documenta("CF", linhas);
    documento = Documento::Nenhum;
    itens.clear();
    pagamentos.clear();
    ajusteCent = 0;
    return Erro::Nenhum;
}

// Handles two cases: an open coupon is dropped before it reaches the day's sales, while a closed
// one can be cancelled only if it is the last document issued.
Erro ModeloFiscal::CancelaCupom() {
    if (documento == Documento::Cupom) {
        long long s = 0;
        for (const auto& i : itens)
            if (!i.cancelado) s += i.totalCent - i.descontoCent;
        cancelamentosDiaCent += s;
        ++ccf;
        // Two records are filed: the coupon under the coo it got on opening, then the cancellation
        // under the next one.
        Documenta("CF", linhasDocumento);
        ++coo;
        Documenta("CC", {"CUPOM FISCAL CANCELADO"});
        documento = Documento::Nenhum;
        itens.clear();
        pagamentos.clear();
        ajusteCent = 0;
        return Erro::Nenhum;
    }
    if (documento != Documento::Nenhum) return Erro::DocumentoAberto;
    // Any document filed after the coupon changes ultimoDocumento, and so does the cancellation
    // itself, so the same coupon can't be cancelled twice. It also means the last mfd record is
    // the coupon to cancel.
    if (ultimoDocumento != "CF" || mfd.empty()) return Erro::ComandoNaoPermitido;
    // The last coupon: its amount goes to the day's cancellations, its items out of the day's sales.
    const int cooCancelado = mfd.back().coo;
    std::erase_if(itensDia, [&](const ItemVendido& i) { return i.coo == cooCancelado; });
    cancelamentosDiaCent += ultimoCupomCent;
    caixaCent -= ultimoCupomCent;
    ultimoCupomCent = 0;
    ++coo;
    Documenta("CC", {"CUPOM FISCAL CANCELADO"});
    return Erro::Nenhum;
}

Erro ModeloFiscal::AbreNaoFiscal(bool vinculado) {
    if (documento != Documento::Nenhum) return Erro::DocumentoAberto;
    // Accepting "CV" as well lets several linked receipts follow one coupon.
    if (vinculado && ultimoDocumento != "CF" && ultimoDocumento != "CV") return Erro::ComandoNaoPermitido;
    if (Erro e = PodeEmitir(); e != Erro::Nenhum) return e;
    ++coo;
    if (vinculado)
        ++cdc;
    else
        ++gnf;
    documento = vinculado ? Documento::Vinculado : Documento::NaoFiscal;
    linhasDocumento.clear();
    pagamentos.clear();
    return Erro::Nenhum;
}

Erro ModeloFiscal::RegistraNaoFiscal(const std::string& totalizador, long long valorCent, bool saida) {
    if (documento != Documento::NaoFiscal) return Erro::NaoFiscalNaoAberto;
    if (valorCent <= 0) return Erro::ValorInvalido;
    if (totalizador.empty()) return Erro::TotalizadorInvalido;
    naoFiscaisDia[totalizador] += valorCent;
    // The totaliser grows either way and only the cash follows the direction: an outgoing 5000
    // adds 5000 to the totaliser and takes 5000 from the cash.
    caixaCent += saida ? -valorCent : valorCent;
    linhasDocumento.push_back(totalizador + " " + Digitos(valorCent, 12));
    return Erro::Nenhum;
}

Erro ModeloFiscal::PagaNaoFiscal(const std::string& totalizador, long long valorCent) {
    if (documento != Documento::NaoFiscal) return Erro::NaoFiscalNaoAberto;
    if (valorCent <= 0) return Erro::ValorInvalido;
    pagamentos.push_back({totalizador, valorCent});
    return Erro::Nenhum;
}

Erro ModeloFiscal::LinhaNaoFiscal(const std::string& texto) {
    if (documento == Documento::Nenhum || documento == Documento::Cupom) return Erro::NaoFiscalNaoAberto;
    if (papel == Papel::SemPapel) return Erro::SemPapel;
    linhasDocumento.push_back(texto);
    return Erro::Nenhum;
}

// Closes the linked, management and plain non-fiscal documents alike. The type written here
// matters later, because AbreNaoFiscal looks for "CV".
Erro ModeloFiscal::FechaNaoFiscal() {
    if (documento == Documento::Nenhum || documento == Documento::Cupom) return Erro::NaoFiscalNaoAberto;
    const char* tipo = documento == Documento::Vinculado ? "CV" : documento == Documento::Gerencial ? "RG" : "NF";
    Documenta(tipo, linhasDocumento);
    documento = Documento::Nenhum;
    linhasDocumento.clear();
    pagamentos.clear();
    return Erro::Nenhum;
}

Erro ModeloFiscal::AbreGerencial() {
    if (documento != Documento::Nenhum) return Erro::DocumentoAberto;
    if (Erro e = PodeEmitir(); e != Erro::Nenhum) return e;
    ++coo;
    ++grg;
    documento = Documento::Gerencial;
    linhasDocumento.clear();
    return Erro::Nenhum;
}

// Does not go through PodeEmitir, so it works on a closed day or with a reduction pending, and it
// does not start a business day.
Erro ModeloFiscal::LeituraX() {
    if (documento != Documento::Nenhum) return Erro::DocumentoAberto;
    if (papel == Papel::SemPapel) return Erro::SemPapel;
    ++coo;
    ++gnf;
    Documenta("LX", {"LEITURA X"});
    return Erro::Nenhum;
}

// Closes the business day: takes a coo and a crz, stores the day's totals and items as a fiscal
// memory record, then zeroes the day. The grand total is copied but not reset, so it keeps growing
// from one day to the next.
Erro ModeloFiscal::ReducaoZ() {
    if (documento != Documento::Nenhum) return Erro::DocumentoAberto;
    if (papel == Papel::SemPapel) return Erro::SemPapel;
    if (diaEncerrado) {
        const std::string hoje = DataHora("%d/%m/%Y");
        // A second reduction on the same date is refused. On a later date the closed day is
        // dropped and a reduction without sales is made for today.
        if (Dia(hoje) <= Dia(dataMovimento)) return Erro::JaFezReducao;
        dataMovimento.clear();
        diaEncerrado = false;
    }
    if (dataMovimento.empty()) dataMovimento = DataHora("%d/%m/%Y");
    ++coo;
    ++crz;
    RegistroMF r;
    r.crz = crz;
    // The record carries the business date, not the clock's, so a reduction made the next morning
    // still belongs to the day of the sales.
    r.data = dataMovimento;
    r.coo = coo;
    r.grandeTotalCent = grandeTotalCent;
    r.totais = totaisDia;
    r.cancelamentosCent = cancelamentosDiaCent;
    r.descontosCent = descontosDiaCent;
    r.acrescimosCent = acrescimosDiaCent;
    r.cooInicial = coo;
    // Walks back to the previous reduction, leaving the coo of the oldest document since then.
    // With a reduction at 10 and documents 11 to 13, the new one at 14 gets 11; with none in
    // between it keeps its own. This must run before Documenta files the new "RZ", which would
    // stop the walk at once.
    for (auto d = mfd.rbegin(); d != mfd.rend() && d->tipo != "RZ"; ++d) r.cooInicial = d->coo;
    r.itens = std::move(itensDia);
    // A moved-from vector has unspecified contents, so it is cleared explicitly before the next
    // day.
    itensDia.clear();
    memoriaFiscal.push_back(r);
    Documenta("RZ", {"REDUCAO Z " + Digitos(crz, 4)});
    totaisDia.clear();
    naoFiscaisDia.clear();
    pagamentosDia.clear();
    cancelamentosDiaCent = descontosDiaCent = acrescimosDiaCent = 0;
    caixaCent = 0;
    // The business date stays set, because PodeEmitir and the check above compare it with today.
    diaEncerrado = true;
    return Erro::Nenhum;
}

Erro ModeloFiscal::Autentica() {
    if (papel == Papel::SemPapel) return Erro::SemPapel;
    return Erro::Nenhum;
}

Erro ModeloFiscal::HorarioVerao(bool entra) {
    if (documento != Documento::Nenhum) return Erro::DocumentoAberto;
    // Refusing the state already in force keeps the hour from being added or removed twice.
    if (entra == horarioVerao) return Erro::HorarioVeraoIgual;
    horarioVerao = entra;
    // The change goes into the general clock offset, which Grava saves, so after loading Ajusta
    // needs to restore only the flag and the offset.
    deslocamentoSegundos += entra ? 3600 : -3600;
    return Erro::Nenhum;
}

// Both crz limits are inclusive. The lines come back in any case; printing, which takes a coo and
// a gnf and files an "LMF" record, happens only when no document is open.
std::vector<std::string> ModeloFiscal::LeituraMemoriaFiscal(int crzInicial, int crzFinal, bool imprime) {
    std::vector<std::string> linhas;
    linhas.push_back("LEITURA DA MEMORIA FISCAL");
    for (const auto& r : memoriaFiscal) {
        if (r.crz < crzInicial || r.crz > crzFinal) continue;
        std::string l = "CRZ " + Digitos(r.crz, 4) + " " + r.data + " COO " + Digitos(r.coo, 6) + " GT " +
                        Digitos(r.grandeTotalCent, 18);
        linhas.push_back(l);
        for (const auto& [k, v] : r.totais) linhas.push_back("  " + k + " " + Digitos(v, 14));
    }
    if (imprime && documento == Documento::Nenhum) {
        ++coo;
        ++gnf;
        Documenta("LMF", linhas);
    }
    return linhas;
}

std::vector<std::string> ModeloFiscal::Sintegra(const std::string& de, const std::string& ate,
                                                const DadosSintegra& dados) const {
    // The situation/rate of a totaliser: the rate in hundredths, "F", "I", "N", or "ISS".
    auto situacao = [&](const std::string& total) -> std::string {
        // Codes that begin with S share the situation "ISS", whatever rate the table gives them. A
        // code such as "T01" at 18% becomes "1800".
        if (total.empty()) return "";
        if (total[0] == 'S') return "ISS";
        for (const auto& a : aliquotas)
            if (a.codigo == total) return Digitos(a.centesimos, 4);
        return total;
    };
    // Only codes beginning with T yield a rate here; the others give 0, which makes their base and
    // ICMS zero as well.
    auto centesimos = [&](const std::string& total) {
        for (const auto& a : aliquotas)
            if (a.codigo == total && total[0] == 'T') return a.centesimos;
        return 0;
    };
    // ICMS of an amount at the rate, rounded half up to the cent.
    auto icms = [&](const std::string& total, long long base) { return (base * centesimos(total) + 5000) / 10000; };
    // The whole amount is the base when there is a rate. At 1800 hundredths, 1055 cents give
    // 1899000 + 5000, divided by 10000, so 190 cents of ICMS.
    auto base = [&](const std::string& total, long long valor) { return centesimos(total) > 0 ? valor : 0; };

    const std::string serie20 = TextoSintegra(serie, 20);
    std::vector<std::string> l;
    // The field widths of each register add up to 126 characters, trailing blanks included. A
    // changed width has to be made up elsewhere in the same line.
    l.push_back("10" + NumeroSintegra(cnpjUsuario, 14) + TextoSintegra(ieUsuario, 14) + TextoSintegra(dados.razao, 35) +
                TextoSintegra(dados.municipio, 30) + TextoSintegra(dados.uf.empty() ? UfDoCep(dados.cep) : dados.uf, 2) +
                NumeroSintegra(dados.fax, 10) +
                DataSintegra(de) + DataSintegra(ate) + "331");
    l.push_back("11" + TextoSintegra(dados.logradouro, 34) + NumeroSintegra(dados.numero, 5) +
                TextoSintegra(dados.complemento, 22) + TextoSintegra(dados.bairro, 15) + NumeroSintegra(dados.cep, 8) +
                TextoSintegra(dados.contato, 28) + NumeroSintegra(dados.telefone, 12));
    struct Soma {
        long long quantidadeMil = 0, valorCent = 0, baseCent = 0, icmsCent = 0;
    };
    // Outer key: month with year, then product code; inner key: totaliser code. It is filled
    // across all selected reductions and written only after the loop, so a month gets one line per
    // product and rate.
    std::map<std::pair<std::string, std::string>, std::map<std::string, Soma>> porMes;
    int registros60 = 0;
    for (const auto& r : memoriaFiscal) {
        const int primeiro = r.cooInicial;
        // Both ends of the period are inclusive, and it is the business date of the reduction that
        // counts.
        if (Dia(r.data) < Dia(de) || Dia(r.data) > Dia(ate)) continue;
        const std::string data = DataSintegra(r.data);
        long long bruta = r.cancelamentosCent + r.descontosCent;
        for (const auto& [k, v] : r.totais) bruta += v;
        l.push_back("60M" + data + serie20 + Digitos(numeroEcf, 3) + "2D" + Digitos(primeiro, 6) + Digitos(r.coo, 6) +
                    Digitos(r.crz, 6) + Digitos(cro, 3) + Digitos(bruta, 16) + Digitos(r.grandeTotalCent, 16) +
                    std::string(37, ' '));
        // Totalisers that share a situation are merged: two codes both at 18% give a single 60A
        // line under "1800". Cancellations and discounts get a line only when they are not zero.
        std::map<std::string, long long> porSituacao;
        for (const auto& [k, v] : r.totais) porSituacao[situacao(k)] += v;
        if (r.cancelamentosCent) porSituacao["CANC"] += r.cancelamentosCent;
        if (r.descontosCent) porSituacao["DESC"] += r.descontosCent;
        for (const auto& [sit, v] : porSituacao)
            l.push_back("60A" + data + serie20 + TextoSintegra(sit, 4) + Digitos(v, 12) + std::string(79, ' '));
        std::map<std::pair<std::string, std::string>, Soma> porProduto;
        for (const auto& i : r.itens) {
            Soma& d = porProduto[{i.codigo, i.aliquota}];
            d.quantidadeMil += i.quantidadeMil;
            d.valorCent += i.liquidoCent;
            // The date "05/03/2024" gives the key 032024, which later goes unchanged into the 60R
            // line as its month field.
            Soma& m = porMes[{r.data.substr(3, 2) + r.data.substr(6, 4), i.codigo}][i.aliquota];
            m.quantidadeMil += i.quantidadeMil;
            m.valorCent += i.liquidoCent;
        }
        for (const auto& [chave, d] : porProduto) {
            // ICMS is computed on the day's sum, not by adding up item values, so rounding can
            // differ from the 60I lines. Three items of 3 cents at 18% give 1 cent each there, but
            // their sum of 9 gives 2 here.
            const long long b = base(chave.second, d.valorCent);
            l.push_back("60D" + data + serie20 + TextoSintegra(chave.first, 14) + Digitos(d.quantidadeMil, 13) +
                        Digitos(d.valorCent, 16) + Digitos(b, 16) + TextoSintegra(situacao(chave.second), 4) +
                        Digitos(icms(chave.second, b), 13) + std::string(19, ' '));
        }
        for (const auto& i : r.itens) {
            const long long b = base(i.aliquota, i.liquidoCent);
            l.push_back("60I" + data + serie20 + "2D" + Digitos(i.coo, 6) + Digitos(i.numero, 3) +
                        TextoSintegra(i.codigo, 14) + Digitos(i.quantidadeMil, 13) + Digitos(i.liquidoCent, 13) +
                        Digitos(b, 12) + TextoSintegra(situacao(i.aliquota), 4) + Digitos(icms(i.aliquota, b), 12) +
                        std::string(16, ' '));
        }
        // The 1 stands for the 60M line; the rest are the 60A, 60D and 60I lines of this
        // reduction. A new kind of 60 line must be added here, or register 90 will show a wrong
        // count.
        registros60 += 1 + static_cast<int>(porSituacao.size() + porProduto.size() + r.itens.size());
    }
    for (const auto& [mesProduto, porAliquota] : porMes)
        for (const auto& [aliquota, m] : porAliquota) {
            const long long b = base(aliquota, m.valorCent);
            // The monthly summary carries no ICMS value: positions 73 to 126 are blank.
            l.push_back("60R" + mesProduto.first + TextoSintegra(mesProduto.second, 14) + Digitos(m.quantidadeMil, 13) +
                        Digitos(m.valorCent, 16) + Digitos(b, 16) + TextoSintegra(situacao(aliquota), 4) +
                        std::string(54, ' '));
            ++registros60;
        }
    // One register 90: the count of the 60 registers and of every register of the file (itself too).
    const long long todos = static_cast<long long>(l.size()) + 1;
    std::string r90 = "90" + NumeroSintegra(cnpjUsuario, 14) + TextoSintegra(ieUsuario, 14) + "60" +
                      Digitos(registros60, 8) + "99" + Digitos(todos, 8);
    // Blanks fill the line up to position 125, so the final "1" falls on position 126.
    r90.resize(125, ' ');
    l.push_back(r90 + "1");
    return l;
}

std::vector<std::string> ModeloFiscal::SintegraDoMes(int mes, int ano, const DadosSintegra& dados) const {
    static const int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // An invalid month still gives a complete file: the period of one day in the year 1 matches no
    // ordinary reduction date, which leaves registers 10, 11 and 90.
    if (mes < 1 || mes > 12) return Sintegra("01/01/0001", "01/01/0001", dados);
    // Gregorian leap years: 2024 and 2000 have 29 days in February, 1900 has 28. Month 2 of 2024
    // thus asks for 01/02/2024 to 29/02/2024.
    const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
    const int ultimo = dias[mes - 1] + (mes == 2 && bissexto ? 1 : 0);
    const std::string mmaaaa = Digitos(mes, 2) + "/" + Digitos(ano, 4);
    return Sintegra("01/" + mmaaaa, Digitos(ultimo, 2) + "/" + mmaaaa, dados);
}

} // namespace emu
