// The CNAB 400 and CNAB 240 return readers of the banks that carry no reader of their own: one
// reading frame driven by one description per reader (where the header and detail values stand,
// how the company's reference comes back, where the credit date comes from, and which routine each
// occurrence code calls, in the order the codes are tested). What a bank does differently from the
// others stays visible as a named switch of its description.
#include "backoffice/bank-collection/retorno/leitorescnab.h"

#include <cctype>

#include "backoffice/bank-collection/retorno/processaretorno.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/text/text.h"

namespace cnab {

namespace {

// Bounds are inclusive and count from 1, as in the banks' layout tables, and are stored as start
// and width: Col(77, 79) becomes {77, 3}.
TColuna Col(int de, int ate) { return {de, ate - de + 1}; }

// A column the description leaves unset reads as empty text, so a reader can omit a field without
// a test at each place that reads it.
std::string Le(const std::string& linha, TColuna c) { return c.Lida() ? Campo(linha, c.pos, c.tam) : std::string(); }

// A header column read as a whole number and written back as text; anything else raises and ends
// the run, naming the header line, the field and what it holds.
std::string ComoNumero(const std::string& linha, TColuna c, const char* campo) {
    // The raw text is kept beside the trimmed one because the refusal message must show what the
    // column really holds, blanks included.
    const std::string texto = Le(linha, c);
    const std::string t = plat::Trim(texto);
    // Decimal digits only: a column such as "0X400" is refused, not read as a hexadecimal number.
    std::int64_t v = 0;
    // The digit test refuses signs, inner spaces and a blank column. The conversion after it can
    // then fail only on a number too large for 64 bits, which is refused in the same way.
    const bool digitos = !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
    if (!digitos || !plat::TryStrToInt64(t, v))
        throw plat::Exception(RecusaCampo(1, campo, c.pos, c.tam, "esperado um número", texto));
    // The round trip through a number drops the leading zeros: "00123" comes back as "123", and a
    // column of zeros as "0".
    return std::to_string(v);
}

// Removes the blanks inside the text as well as those at its ends: "12 34 " becomes "1234". Trim
// would leave the inner one. Only the space character counts; a tab stays.
std::string SemEspacos(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c != ' ') r += c;
    return r;
}

// Empty text answers false, not true by default, so a caller that treats a blank field like a
// field of zeros has to test for blank itself.
bool SoCaractere(const std::string& s, char c) {
    if (s.empty()) return false;
    for (char x : s)
        if (x != c) return false;
    return true;
}

// Starting point of the CNAB 400 readers: the columns they mostly share. Each block in Monta then
// overwrites what its bank places elsewhere, so a change here reaches the readers that do not
// override that column. A field not set here, such as the agency or the charge, stays unread until
// a block sets it.
TDescritor Base400(const std::string& nome, const std::string& banco) {
    TDescritor d;
    d.nome = nome;
    d.banco = banco;
    d.layout = 400;
    d.tipo = "1";
    d.bancoCab = Col(77, 79);
    d.nomeCab = Col(80, 94);
    d.dataCab = Col(95, 100);
    d.ocorrencia = Col(109, 110);
    d.seuNumero = Col(117, 126);
    d.vencimento = Col(147, 152);
    d.valorTitulo = Col(153, 165);
    d.dataOcorrencia = Col(111, 116);
    d.desconto = Col(241, 253);
    d.pago = Col(254, 266);
    // Same columns as the title's value. A bank that moves valorTitulo has to move this one too,
    // as the BRB and Banestes blocks do.
    d.liquido = Col(153, 165);
    return d;
}

// Starting point of the CNAB 240 readers. One title spans two lines here, so the columns belong to
// two different records: the occurrence, reasons, our-number, due date, title value and charge are
// read from segment T, while the occurrence date, additions, discount, rebate, IOF, paid, net and
// credit date come from segment U. That is why ranges such as 59-73 and 63-77 can overlap without
// conflict.
TDescritor Base240(const std::string& nome, const std::string& banco) {
    TDescritor d;
    d.nome = nome;
    d.banco = banco;
    d.layout = 240;
    d.tipo = "T";
    d.bancoCab = Col(1, 3);
    d.nomeCab = Col(103, 132);
    d.dataCab = Col(144, 151);
    d.agenciaCab = Col(53, 57);
    d.contaCab = Col(59, 70);
    d.ocorrencia = Col(16, 17);
    d.motivos = Col(214, 223);
    d.seuNumero = Col(59, 73);
    d.tarifa = Col(199, 213);
    d.vencimento = Col(74, 81);
    d.valorTitulo = Col(82, 96);
    d.inscricao = Col(134, 148);
    d.dataOcorrencia = Col(138, 145);
    d.acrescimos = Col(18, 32);
    d.desconto = Col(33, 47);
    d.abatimento = Col(48, 62);
    d.iof = Col(63, 77);
    d.pago = Col(78, 92);
    d.liquido = Col(93, 107);
    d.credito = Col(146, 153);
    // The credit date comes from a column of segment U, but LeCnab reads it only when the
    // parameter USARDTCREDLIQ is 1.
    d.fonteCredito = TFonteCredito::Coluna;
    d.empresaLogadaNoTitulo = true;
    d.opcionais = OpcionaisCnab240();
    return d;
}

// Builds one entry of a reader's occurrence table. The codes are written with slashes between them
// because Casa looks for the code inside this text: without the slash, "0607" would also take code
// "60". The chave flag makes LeCnab point to the title by the key cut from the company-use field
// before the routine runs.
TClasse C(const char* codigos, TRotina r, bool chave = false) { return {codigos, r, chave}; }

// Builds the whole table, one block per reader. A block starts from a base, overrides what differs
// and pushes a copy, so later changes to d do not touch a description already stored. The order of
// classes within a block is the order in which the routines run.
std::vector<TDescritor> Monta() {
    using R = TRotina;
    std::vector<TDescritor> v;

    // ---- CNAB 400.
    {
        TDescritor d = Base400("FProcessaBB400", "0001");
        d.nomeSemEspacos = true;
        d.agenciaCab = Col(27, 30);
        d.contaCab = Col(41, 46);
        // This bank's reader has no reasons column; every title gets this constant instead.
        d.motivosFixos = "00";
        d.nossoNumero = Col(63, 74);
        d.uso = Col(38, 62);
        d.modoUso = TModoUso::Dividido;
        d.tarifa = Col(182, 188);
        d.iof = Col(215, 227);
        d.credito = Col(176, 181);
        d.fonteCredito = TFonteCredito::Coluna;
        // The charge is posted against the title named by the company-use key, so LeCnab sets that
        // key before it looks the title up.
        d.chaveNaTarifa = true;
        d.classes = {C("02", R::Confirma, true), C("09", R::Baixa), C("03", R::Rejeita, true),
                     C("05/06/07/08/15", R::Liquida), C("23", R::Cartorio)};
        v.push_back(d);
        // The covenant of seven digits: its own account column and detail type, the title found
        // from the company-use field as soon as it is read.
        d.nome = "FProcessaBB400Conv7";
        // From here on d is still the description pushed above. Whatever is not reassigned, such
        // as the agency, the IOF column, the fixed reasons, the key for the charge and the
        // classes, carries over to this reader.
        d.contaCab = Col(150, 156);
        d.tipo = "7";
        d.nossoNumero = Col(64, 80);
        d.uso = Col(39, 63);
        d.modoUso = TModoUso::Localiza;
        d.tarifa = Col(182, 186);
        // Both the source and the column are reset, because the copied description would otherwise
        // go on reading columns 176-181 as a credit date.
        d.fonteCredito = TFonteCredito::Nenhuma;
        d.credito = {};
        v.push_back(d);
    }
    {
        TDescritor d = Base400("FProcessaBradesco400", "0237");
        d.agenciaCab = Col(25, 29);
        d.contaCab = Col(40, 46);
        d.verifica = true;
        d.motivos = Col(319, 328);
        d.nossoNumero = Col(71, 82);
        d.uso = Col(38, 62);
        d.modoUso = TModoUso::SemEspacos;
        d.tarifa = Col(176, 188);
        d.acrescimos = Col(267, 279);
        d.credito = Col(296, 301);
        d.fonteCredito = TFonteCredito::Coluna;
        // The title reference is cleared before the charge is posted and not after it, so what the
        // charge's lookup finds is still in place when the occurrence routine runs.
        d.localizacaoAntesDaTarifa = true;
        // The credit apportionment ("rateio de crédito", type 3) after the detail of its title: its
        // columns 18-29 hold the title's our-number, the detail's 71-82.
        d.opcionais = {{"3", 18, 71, 12}};
        TClasse baixa = C("10", R::Baixa);
        // Code 10 counts as a write-off only when the first reason is 00 or 16. With reasons
        // "1600000000" the routine runs; with "1400000000" no class takes the line and it goes to
        // the report's unprocessed titles. The condition reads Motivos, so LeCnab must fill that
        // field before it calls Casa.
        baixa.condicao = [](const TProcessaRetorno::TRegistroRetorno& r) {
            return r.Motivos.rfind("00", 0) == 0 || r.Motivos.rfind("16", 0) == 0;
        };
        d.classes = {C("02", R::Confirma), C("03/24", R::Rejeita), C("06/15/17", R::Liquida), C("23", R::Cartorio), baixa};
        v.push_back(d);
    }
    {
        TDescritor d = Base400("FProcessaSantander400", "0033");
        d.agenciaCab = Col(27, 30);
        d.contaCab = Col(111, 117);
        d.motivos = Col(137, 145);
        d.nossoNumero = Col(127, 134);
        d.uso = Col(38, 62);
        d.modoUso = TModoUso::Dividido;
        d.tarifa = Col(176, 188);
        d.acrescimos = Col(267, 279);
        d.credito = Col(296, 301);
        d.fonteCredito = TFonteCredito::Coluna;
        d.classes = {C("02", R::Confirma, true), C("03", R::Rejeita, true), C("06/07/08/17", R::Liquida),
                     C("15", R::Cartorio), C("25", R::Protesto)};
        v.push_back(d);
    }
    {
        TDescritor d = Base400("FProcessaItau400", "0341");
        d.agenciaCab = Col(27, 30);
        d.contaCab = Col(33, 37);
        d.dataCab = Col(114, 119);
        d.verifica = true;
        d.motivos = Col(378, 385);
        d.nossoNumero = Col(86, 94);
        // This mode reads its own fixed columns in LeCnab, so the description sets no uso column
        // for it.
        d.modoUso = TModoUso::Itau;
        d.carteira = Col(83, 85);
        d.tarifa = Col(176, 188);
        d.acrescimos = Col(267, 279);
        d.credito = Col(296, 301);
        d.fonteCredito = TFonteCredito::Coluna;
        // The charge is added to the paid column to get the amount paid; see the sum in LeCnab.
        d.pagoComTarifa = true;
        // Lines with these two codes never post their charge, even when the charge column holds a
        // value.
        d.semTarifaEm = {"52", "54"};
        d.carteiraNaConfirmacao = true;
        TClasse email = C("25", R::CobrancaEmail, true);
        // Code 25 starts the e-mail collection routine only when the reasons open with "1818";
        // with other reasons the line matches no class.
        email.condicao = [](const TProcessaRetorno::TRegistroRetorno& r) { return r.Motivos.rfind("1818", 0) == 0; };
        d.classes = {C("02", R::Confirma, true), C("03", R::Rejeita, true), C("06/08", R::Liquida), C("23", R::Cartorio),
                     C("32", R::Protesto), C("10", R::Baixa), email};
        v.push_back(d);
    }
    {
        TDescritor d = Base400("FProcessaSicoob400", "0756");
        d.agenciaCab = Col(27, 30);
        d.contaCab = Col(34, 40);
        d.nossoNumero = Col(67, 74);
        d.uso = Col(38, 62);
        d.modoUso = TModoUso::Dividido;
        d.tarifa = Col(182, 188);
        d.acrescimos = Col(267, 279);
        d.abatimento = Col(228, 240);
        d.iof = Col(215, 227);
        d.credito = Col(176, 181);
        d.fonteCredito = TFonteCredito::Coluna;
        d.classes = {C("02", R::Confirma, true), C("03", R::Rejeita, true), C("05/06/15", R::Liquida),
                     C("09/10", R::Baixa)};
        v.push_back(d);
    }
    {
        TDescritor d = Base400("FProcessaBRB400", "0070");
        // This layout writes its dates in eight columns where the base has six, which pushes the
        // fields after them along: the due date stands in 149-156 and the title's value in
        // 157-169. The column width is handed to DataLinha, so both forms use the same reading
        // code.
        d.nomeCab = Col(80, 82);
        d.contaCab = Col(40, 45);
        d.dataCab = Col(380, 387);
        // A file already marked as processed is refused like every other reader's, not posted again.
        d.verifica = true;
        d.nossoNumero = Col(71, 82);
        d.uso = Col(93, 105);
        d.modoUso = TModoUso::Inteiro;
        // The title's own number and the company-use field are the same columns here. The
        // occurrence date, widened to 111-118, would run into the base position 117-126.
        d.seuNumero = Col(93, 105);
        d.vencimento = Col(149, 156);
        d.dataOcorrencia = Col(111, 118);
        d.valorTitulo = Col(157, 169);
        d.liquido = Col(157, 169);
        d.inscricao = Col(4, 17);
        d.desconto = Col(242, 254);
        d.pago = Col(258, 270);
        d.acrescimos = Col(206, 218);
        d.abatimento = Col(232, 244);
        d.iof = Col(219, 231);
        d.credito = Col(300, 307);
        d.fonteCredito = TFonteCredito::Coluna;
        d.classes = {C("02", R::Confirma), C("03", R::Rejeita), C("05/06/15", R::Liquida), C("09/10", R::Baixa)};
        v.push_back(d);
    }
    {
        TDescritor d = Base400("FProcessaBanestes400", "0021");
        d.nomeCab = Col(80, 87);
        // The agency is emptied on purpose instead of being left alone, so no value from earlier
        // can stay in the record.
        d.agenciaVazia = true;
        d.contaCab = Col(27, 37);
        d.modoConta = TModoConta::SemZeros;
        d.nossoNumero = Col(63, 72);
        d.uso = Col(38, 62);
        d.modoUso = TModoUso::Dividido;
        d.tarifa = Col(176, 188);
        d.acrescimos = Col(267, 279);
        d.abatimento = Col(228, 240);
        d.iof = Col(215, 227);
        // Ten columns instead of the base's thirteen. The net value below is narrowed in the same
        // way, so both still read the same figure.
        d.valorTitulo = Col(156, 165);
        d.liquido = Col(156, 165);
        d.fonteCredito = TFonteCredito::DataMovimento;
        d.classes = {C("02", R::Confirma, true), C("03", R::Rejeita, true), C("05/06/15", R::Liquida),
                     C("09/10", R::Baixa)};
        v.push_back(d);
    }
    {
        TDescritor d = Base400("FProcessaHSBC400", "0399");
        d.agenciaCab = Col(28, 31);
        d.contaCab = Col(34, 44);
        d.nossoNumero = Col(63, 73);
        d.uso = Col(38, 62);
        d.modoUso = TModoUso::Dividido;
        d.tarifa = Col(176, 188);
        d.acrescimos = Col(267, 279);
        d.abatimento = Col(228, 240);
        d.iof = Col(215, 227);
        d.fonteCredito = TFonteCredito::DataMovimento;
        d.classes = {C("02", R::Confirma, true), C("03", R::Rejeita, true), C("06/17", R::Liquida), C("23", R::Cartorio),
                     C("25", R::Protesto), C("09", R::Baixa)};
        v.push_back(d);
    }
    {
        TDescritor d = Base400("FProcessaMercantil400", "0389");
        d.agenciaCab = Col(27, 30);
        d.contaCab = Col(111, 117);
        d.motivos = Col(378, 387);
        d.nossoNumero = Col(67, 77);
        d.uso = Col(38, 62);
        d.modoUso = TModoUso::Dividido;
        d.tarifa = Col(176, 188);
        d.acrescimos = Col(202, 214);
        d.credito = Col(296, 301);
        d.fonteCredito = TFonteCredito::Coluna;
        d.classes = {C("02", R::Confirma, true), C("03", R::Rejeita, true), C("06/15/16/24", R::Liquida),
                     C("09/10", R::Baixa)};
        v.push_back(d);
    }
    {
        TDescritor d = Base400("FProcessaBNB400", "0004");
        d.agenciaCab = Col(27, 30);
        d.contaCab = Col(33, 39);
        // The reasons come as a row of marks, not as codes; LeCnab turns the position of the first
        // mark into a two-digit reason.
        d.motivosBNB = true;
        d.nossoNumero = Col(63, 69);
        d.uso = Col(38, 62);
        d.modoUso = TModoUso::Dividido;
        // The charge stands where the other CNAB 400 banks keep it, not in the paid amount's columns
        // (a paid title would otherwise pay its amount again as a fee).
        d.tarifa = Col(176, 188);
        d.acrescimos = Col(202, 214);
        d.fonteCredito = TFonteCredito::DataMovimento;
        // The code list is empty because acimaDe50 replaces it: a code of 51 or more is a
        // rejection, while 50 is not. Having such a class also makes LeCnab insist on a two-digit
        // numeric code in every title of this reader.
        TClasse rejeita = C("", R::Rejeita, true);
        rejeita.acimaDe50 = true;
        d.classes = {C("02", R::Confirma, true), rejeita, C("06/07/08", R::Liquida), C("09/15", R::Baixa)};
        v.push_back(d);
    }
    {
        TDescritor d = Base400("FProcessaSafra400", "0422");
        d.agenciaCab = Col(27, 31);
        d.contaCab = Col(32, 40);
        d.verifica = true;
        d.nossoNumero = Col(63, 71);
        // The company's reference stands where the base has the title's own number, so seuNumero
        // moves to the columns after it. No class of this reader asks for the key, which is why
        // the field is only stripped of blanks and not divided.
        d.uso = Col(117, 126);
        d.modoUso = TModoUso::SemEspacos;
        d.seuNumero = Col(127, 135);
        d.tarifa = Col(176, 188);
        d.acrescimos = Col(267, 279);
        d.credito = Col(296, 301);
        d.fonteCredito = TFonteCredito::Coluna;
        d.localizacaoAntesDaTarifa = true;
        d.classes = {C("02", R::Confirma), C("03", R::Rejeita), C("06/15/41", R::Liquida), C("23", R::Cartorio)};
        v.push_back(d);
    }
    {
        TDescritor d = Base400("FProcessaSicredi400", "0748");
        d.contaCab = Col(27, 31);
        d.motivos = Col(319, 328);
        d.nossoNumero = Col(48, 56);
        d.tarifa = Col(176, 188);
        d.acrescimos = Col(280, 292);
        d.abatimento = Col(228, 240);
        d.credito = Col(329, 336);
        d.fonteCredito = TFonteCredito::Coluna;
        d.classes = {C("02", R::Confirma), C("03", R::Rejeita), C("06/15/17", R::Liquida), C("09/10", R::Baixa)};
        v.push_back(d);
    }

    // ---- CNAB 240.
    {
        TDescritor d = Base240("FProcessaBB240", "0001");
        d.agenciaCab = Col(54, 57);
        d.contaCab = Col(35, 41);
        d.verifica = true;
        d.nossoNumero = Col(38, 57);
        d.uso = Col(106, 130);
        d.modoUso = TModoUso::DivididoSePreenchido;
        // Tests only the last fifteen columns of the 25-column field, the part Divide treats as
        // the document. A field that carries a client code but no document number therefore counts
        // as not filled in.
        d.usoPreenchido = Col(116, 130);
        d.carteira = Col(58, 58);
        // The title's company is left empty for this reader, where the base would put the company
        // logged in.
        d.empresaLogadaNoTitulo = false;
        d.usoNaLocalizacao = true;
        d.classes = {C("02", R::Confirma), C("03", R::Rejeita), C("06/15/17", R::Liquida), C("23", R::Cartorio),
                     C("25", R::Protesto), C("09", R::Baixa)};
        v.push_back(d);
    }
    {
        TDescritor d = Base240("FProcessaSantander240", "0033");
        // The segment T columns set in this block lie a few positions before the base's, for
        // example the due date at 70-77 instead of 74-81. The segment U columns are not overridden
        // and stay those of the base.
        d.agenciaCab = Col(33, 37);
        d.contaCab = Col(55, 61);
        d.nossoNumero = Col(41, 53);
        d.uso = Col(101, 125);
        d.modoUso = TModoUso::Inteiro;
        d.motivos = Col(209, 218);
        d.seuNumero = Col(55, 69);
        d.tarifa = Col(194, 208);
        d.vencimento = Col(70, 77);
        d.valorTitulo = Col(78, 92);
        d.inscricao = Col(129, 143);
        d.classes = {C("02", R::Confirma), C("03", R::Rejeita), C("06/17", R::Liquida), C("23", R::Cartorio),
                     C("25", R::Protesto)};
        v.push_back(d);
    }
    {
        TDescritor d = Base240("FProcessaSicoob240", "0756");
        // Agency and account are read as whole numbers: leading zeros go, and a header with
        // anything but digits there ends the run.
        d.agenciaNumero = d.contaNumero = true;
        d.nossoNumero = Col(40, 47);
        d.uso = Col(106, 130);
        d.modoUso = TModoUso::DivididoSePreenchido;
        d.usoPreenchido = Col(106, 130);
        d.motivos = Col(200, 203);
        d.usoNaLocalizacao = true;
        d.classes = {C("02", R::Confirma), C("03", R::Rejeita), C("06/17", R::Liquida), C("23", R::Cartorio),
                     C("25", R::Protesto)};
        v.push_back(d);
    }
    // Three readers that share everything except the width of the our-number and, for one of them,
    // a write-off class. The loop variables are plain char pointers, so the bank is wrapped in
    // std::string before each comparison; a bare == would compare addresses.
    for (auto [nome, banco] : {std::pair{"FProcessaBanestes240", "0021"}, std::pair{"FProcessaHSBC240", "0399"},
                               std::pair{"FProcessaSicredi240", "0748"}}) {
        TDescritor d = Base240(nome, banco);
        d.agenciaNumero = d.contaNumero = true;
        // Nine columns for bank 0748, ten for the other two.
        d.nossoNumero = std::string(banco) == "0748" ? Col(38, 46) : Col(38, 47);
        if (std::string(banco) == "0399")
            d.classes = {C("02", R::Confirma), C("03", R::Rejeita), C("06/17", R::Liquida), C("09", R::Baixa),
                         C("23", R::Cartorio), C("25", R::Protesto)};
        else
            d.classes = {C("02", R::Confirma), C("03", R::Rejeita), C("06/17", R::Liquida), C("23", R::Cartorio),
                         C("25", R::Protesto)};
        v.push_back(d);
    }
    {
        TDescritor d = Base240("FProcessaMercantil240", "0389");
        d.agenciaCab = Col(33, 36);
        d.nossoNumero = Col(38, 48);
        d.uso = Col(106, 130);
        d.modoUso = TModoUso::Inteiro;
        d.seuNumero = Col(60, 69);
        d.vencimento = Col(70, 77);
        d.valorTitulo = Col(78, 92);
        d.classes = {C("02", R::Confirma), C("03", R::Rejeita), C("06/15/16/24", R::Liquida), C("09/10", R::Baixa)};
        v.push_back(d);
    }
    {
        TDescritor d = Base240("FProcessaSafra240", "0422");
        d.modoConta = TModoConta::Safra;
        d.verifica = true;
        d.nossoNumero = Col(38, 57);
        d.uso = Col(106, 130);
        d.modoUso = TModoUso::Inteiro;
        d.seuNumero = Col(59, 67);
        // The charge routine runs for every title, also when the charge is zero. In that case
        // LeCnab calls it without looking the title up first.
        d.tarifaSempre = true;
        TClasse pago = C("06", R::Liquida);
        // Once exatos is filled, Casa ignores the "06" given above and compares whole codes, so 15
        // and 41 settle a title too.
        pago.exatos = {"06", "15", "41"};
        d.classes = {C("02", R::Confirma), C("03", R::Rejeita), pago, C("23", R::Cartorio)};
        v.push_back(d);
    }
    {
        // Caixa, model 11: the account's width follows the header's layout version.
        TDescritor d = Base240("FProcessaCaixa240", "0104");
        d.modoConta = TModoConta::Caixa;
        d.verifica = true;
        d.nossoNumero = Col(40, 56);
        d.seuNumero = Col(59, 69);
        d.uso = Col(106, 130);
        d.modoUso = TModoUso::Inteiro;
        d.classes = {C("02", R::Confirma), C("03", R::Rejeita), C("06", R::Liquida), C("25", R::Protesto)};
        v.push_back(d);
    }
    // The names in this table are the keys the entry methods at the end pass to Descritor;
    // renaming one means changing both places.
    return v;
}

} // namespace

const std::vector<TDescritor>& Descritores() {
    // Built on the first call and never changed afterwards, so the references Descritor hands out
    // stay valid until the program ends.
    static const std::vector<TDescritor> v = Monta();
    return v;
}

// Exact, case-sensitive search by name. The compiler cannot check these names, so a misspelt one
// shows up only when that reader is run, as an exception.
const TDescritor& Descritor(const std::string& nome) {
    for (const TDescritor& d : Descritores())
        if (d.nome == nome) return d;
    throw plat::Exception("Leitor de retorno desconhecido: " + nome);
}

// Decides whether a class takes an occurrence. Three ways exclude each other, in this order: a
// number above 50, a list of whole codes, or a search in the slash-separated text. The extra
// condition is asked only after the code has matched and reads the record as filled so far.
bool TClasse::Casa(const std::string& codigo, const TProcessaRetorno::TRegistroRetorno& r) const {
    bool casa = false;
    if (acimaDe50) {
        // Every code is read as a number here: a code that is not one ends the run.
        casa = plat::StrToInt(plat::Trim(codigo)) > 50;
    } else if (!exatos.empty()) {
        for (const std::string& e : exatos) casa = casa || codigo == e;
    } else {
        // The empty code is ruled out first because find would report an empty text as found at
        // position 0, and a blank occurrence would then match every class.
        casa = !codigo.empty() && codigos.find(codigo) != std::string::npos;
    }
    return casa && (!condicao || condicao(r));
}

// Copies the header's identification into the record: bank, bank name, agency and account. It must
// run before the charge account is looked up. A reader with neither an agency column nor
// agenciaVazia leaves the agency as it was.
void LeCabecalho(const TDescritor& d, const std::string& l, TProcessaRetorno::TRegistroRetorno& r) {
    // Padded to four digits, the form the descriptions use: "237" becomes "0237".
    r.BancoArquivo = StrZero(plat::Trim(Le(l, d.bancoCab)), 4);
    r.NomeBancoArquivo = d.nomeSemEspacos ? plat::Trim(Le(l, d.nomeCab)) : Le(l, d.nomeCab);
    if (d.agenciaVazia) r.AgenciaArquivo.clear();
    else if (d.agenciaCab.Lida())
        r.AgenciaArquivo = d.agenciaNumero ? ComoNumero(l, d.agenciaCab, "agência") : Le(l, d.agenciaCab);
    switch (d.modoConta) {
    case TModoConta::Texto:
        r.ContaArquivo = d.contaNumero ? ComoNumero(l, d.contaCab, "conta/convênio") : Le(l, d.contaCab);
        break;
    case TModoConta::SemZeros: {
        std::string c;
        for (char x : plat::Trim(Le(l, d.contaCab)))
            if (x != '0') c += x;
        r.ContaArquivo = c;
        break;
    }
    case TModoConta::Safra: {
        // Two places are possible for this account. Six columns with a number other than zero are
        // used as they stand, zeros included. Otherwise all twelve columns are read:
        // "000000012345" has zeros in its first six, so the whole gives 12345 and the account
        // "012345". If that cannot be read either, the result is "000000".
        const std::string seis = Campo(l, 59, 6);
        std::int64_t n = 0;
        if (plat::TryStrToInt64(plat::Trim(seis), n) && n != 0) {
            r.ContaArquivo = seis;
        } else {
            std::int64_t inteiro = 0;
            if (!plat::TryStrToInt64(plat::Trim(Campo(l, 59, 12)), inteiro)) inteiro = 0;
            r.ContaArquivo = StrZero(std::to_string(inteiro), 6);
        }
        break;
    }
    // Columns 164-166 hold the layout version: "047" means an account of seven columns, any other
    // value one of six.
    case TModoConta::Caixa: r.ContaArquivo = Campo(l, 59, Campo(l, 164, 3) == "047" ? 7 : 6); break;
    }
}

// The names handed to the AoClassificar callback. The switch has no default, so a compiler with
// that warning enabled points out a new routine that lacks a name here.
const char* NomeRotina(TRotina r) {
    switch (r) {
    case TRotina::Confirma: return "PConfirmaEntrada";
    case TRotina::Rejeita: return "PRegistraRejeicao";
    case TRotina::Liquida: return "PLiquidaTitulo";
    case TRotina::Cartorio: return "PRegistraCartorio";
    case TRotina::Protesto: return "PRegistraProtesto";
    case TRotina::Baixa: return "PRegistraBaixaBanco";
    case TRotina::CobrancaEmail: return "PRegistraCobrancaEmail";
    }
    return "";
}

// Cuts the 25-column company-use field into client (1-8), document type (9-10) and document
// (11-25). "00012345NF987" gives client "00012345", type "NF" and document "987". Only the
// document loses its padding; the other two keep their fixed width.
TChave Divide(const std::string& uso) {
    return {Campo(uso, 1, 8), Campo(uso, 9, 2), plat::Trim(Campo(uso, 11, 15))};
}

} // namespace cnab

using namespace cnab;

namespace {
bool Ler(TProcessaRetorno& p, const char* nome) { return p.LeCnab(Descritor(nome)); }
} // namespace

// Reads the file once from the header on and posts each title as it comes. False means the file
// was turned down before any title was read; bad content is reported by exception. The routines
// called here take almost no arguments: they work on Registro, so the order in which its fields
// are filled matters throughout.
bool TProcessaRetorno::LeCnab(const TDescritor& d) {
    TRegistroRetorno& r = Registro;
    if (d.verifica && !FVerificaArquivo(d.layout)) return false;
    // An earlier step may have moved the reading position; FBB400Convenio7, for one, leaves it
    // after the second line.
    Texto.Rewind();
    std::string atual = Texto.ReadLn();
    size_t numAtual = Texto.NumeroLinha();
    LeCabecalho(d, atual, r);
    DefineDataArquivo(Le(atual, d.dataCab));
    if (!FLocalizaContaCobranca()) return false;
    // Every record checked before any is read: a line of a type the layout does not know (a damaged
    // type byte) would otherwise be passed over and its title never settled.
    ConfereRegistros(Texto, d.layout, {d.tipo}, d.opcionais);
    // Taken once, so all titles of the run fall back to the same date.
    const std::string trabalho = DataTrabalhoRetorno();
    const bool cnab240 = d.layout == 240;
    const size_t passos = Texto.Linhas.size();
    // Casa converts the code to a number for an acimaDe50 class. Knowing this beforehand lets the
    // loop refuse a bad code with its line and column, before Casa would raise on it.
    bool codigoNumerico = false;
    for (const TClasse& c : d.classes) codigoNumerico = codigoNumerico || c.acimaDe50;
    TChave chave;
    // Each pass uses up at least one line, so as many passes as there are lines are enough. The
    // header is already in atual when the loop starts; the first pass skips it as not being a
    // detail.
    for (size_t passo = 0; passo < passos; ++passo) {
        Progresso();
        // In CNAB 240, column 8 tells the record kind, 3 being a detail, and column 14 the segment
        // letter. In CNAB 400 the first column alone decides.
        const bool detalhe =
            cnab240 ? Campo(atual, 8, 1) == "3" && Campo(atual, 14, 1) == d.tipo : Campo(atual, 1, 1) == d.tipo;
        if (!detalhe) {
            atual = Texto.ReadLn();
            numAtual = Texto.NumeroLinha();
            continue;
        }
        PLimpaRegistro();
        if (cnab240) r.CodEmpresaTitulo = d.empresaLogadaNoTitulo ? CodEmpresaLogada : std::string();
        // This is a reference and not a copy: once atual receives the next line further down, t
        // shows that line too. Everything needed from the current title has to be read before that
        // point. The line number beside it is a copy and does not change.
        const std::string& t = atual;
        const size_t numT = numAtual;
        ConfereTamanho(t, numT, static_cast<size_t>(d.layout));
        // Segment U: the line after a segment T. A title cut before it, or followed by another
        // record, would be posted with the amounts of the wrong line: the file is refused.
        size_t numU = numT;
        const std::string u = cnab240 ? LeSegmentoU(Texto, numT, numU) : std::string();
        // From here the same code serves both layouts: lu is segment U in CNAB 240 and the detail
        // line itself in CNAB 400, with numU naming the right line in messages.
        const std::string& lu = cnab240 ? u : t;
        r.Linha = t + u;
        // For amounts the layout must carry. A column the description does not set gives 0.0
        // without looking at the line.
        auto valor = [&](const std::string& linha, size_t numero, TColuna c, const char* campo) {
            return c.Lida() ? ValorLinha(linha, numero, c.pos, c.tam, campo) : 0.0;
        };
        // What a bank may leave blank when unused.
        auto opcional = [&](const std::string& linha, size_t numero, TColuna c, const char* campo) {
            return c.Lida() ? ValorOpcional(linha, numero, c.pos, c.tam, campo) : 0.0;
        };
        auto data = [&](const std::string& linha, size_t numero, TColuna c, const char* campo) {
            return c.Lida() ? DataLinha(linha, numero, c.pos, c.tam, campo) : std::string();
        };
        r.CodOcorrencia = Le(t, d.ocorrencia);
        if (codigoNumerico && (r.CodOcorrencia.size() != 2 || r.CodOcorrencia.find_first_not_of("0123456789") !=
                                                                   std::string::npos))
            throw plat::Exception(RecusaCampo(numT, "código de ocorrência", d.ocorrencia.pos, d.ocorrencia.tam,
                                              "esperado um número", r.CodOcorrencia));
        if (d.motivosBNB) {
            r.Motivos.clear();
            const std::string faixa = Campo(t, 280, 77);
            // The first '1' in columns 280-356 gives the reason by its position: a mark in column
            // 284 has index 4 and becomes "05". With no mark the reasons stay empty.
            const size_t um = faixa.find('1');
            if (um != std::string::npos) r.Motivos = StrZero(std::to_string(um + 1), 2);
        } else {
            r.Motivos = d.motivos.Lida() ? Le(t, d.motivos) : d.motivosFixos;
        }
        r.NossoNumero = Le(t, d.nossoNumero);
        r.SeuNumero = Le(t, d.seuNumero);
        r.InscricaoSacado = Le(t, d.inscricao);
        if (d.carteira.Lida()) r.Carteira = Le(t, d.carteira);
        // Emptied for each title, so a mode that does not fill the key cannot leave the previous
        // title's key in use. The classes that ask for the key belong to readers whose mode does
        // fill it.
        chave = {};
        switch (d.modoUso) {
        case TModoUso::NaoLido: break;
        case TModoUso::Dividido:
            r.UsoEmpresa = Le(t, d.uso);
            chave = Divide(r.UsoEmpresa);
            break;
        case TModoUso::Inteiro: r.UsoEmpresa = Le(t, d.uso); break;
        case TModoUso::SemEspacos: r.UsoEmpresa = SemEspacos(Le(t, d.uso)); break;
        case TModoUso::Itau:
            // The parts stand in another order than Divide expects: type in 38-39, client in
            // 40-47, document in 49-62, with column 48 left out. UsoEmpresa is put together in the
            // file's order, type first.
            chave = {SemEspacos(Campo(t, 40, 8)), SemEspacos(Campo(t, 38, 2)), SemEspacos(Campo(t, 49, 14))};
            r.UsoEmpresa = Campo(t, 38, 2) + Campo(t, 40, 8) + SemEspacos(Campo(t, 49, 14));
            break;
        case TModoUso::DivididoSePreenchido: {
            const std::string teste = Le(t, d.usoPreenchido);
            // Zeros and blanks both mean that the company sent no reference. The field is then
            // left empty, which later makes the CNAB 240 branch clear the title reference instead
            // of setting one.
            r.UsoEmpresa = SoCaractere(teste, '0') || plat::Trim(teste).empty() ? std::string() : Le(t, d.uso);
            break;
        }
        case TModoUso::Localiza:
            r.UsoEmpresa = Le(t, d.uso);
            // The title is looked up at once, and the key is taken from what the record holds
            // afterwards. The charge and the classes can then use it like a key cut from the file.
            FLocalizaTitulo();
            chave = {r.CodCliente, r.TipoDocto, r.CodDocto};
            break;
        }
        r.DataVencimento = data(t, numT, d.vencimento, "data de vencimento");
        r.DataOcorrencia = data(lu, numU, d.dataOcorrencia, "data de ocorrência");
        r.ValorTitulo = valor(t, numT, d.valorTitulo, "valor do título");
        r.ValorLiquido = valor(lu, numU, d.liquido, "valor líquido");
        // The amounts from here to the IOF may be blank in the file; the charge stands on the
        // first line of the title, the others on lu.
        r.ValorDesconto = opcional(lu, numU, d.desconto, "desconto");
        r.ValorTarifa = opcional(t, numT, d.tarifa, "tarifa");
        r.ValorAcrescimos = opcional(lu, numU, d.acrescimos, "juros e multa");
        r.ValorAbatimento = opcional(lu, numU, d.abatimento, "abatimento");
        r.ValorIOF = opcional(lu, numU, d.iof, "IOF");
        // Asked before the paid amount is read, because a settlement has a stricter reading of
        // that amount. Casa needs the occurrence code and the reasons, both already in the record
        // here.
        bool liquida = false;
        for (const TClasse& c : d.classes) liquida = liquida || (c.rotina == TRotina::Liquida && c.Casa(r.CodOcorrencia, r));
        // A settlement of nothing is no settlement: refused before its charge or anything else is posted.
        r.ValorPago = liquida && d.pago.Lida() ? ValorPagoLiquidacao(lu, numU, d.pago.pos, d.pago.tam)
                                               : valor(lu, numU, d.pago, "valor pago");
        // With 97.50 in the column and a charge of 2.50 the amount paid becomes 100.00. The sum
        // comes after the settlement check, so a charge cannot hide a paid column of zero.
        if (d.pagoComTarifa) r.ValorPago = ArredondaValor(2, r.ValorPago + r.ValorTarifa);
        if (ParaRec.USARDTCREDLIQ == 1 && d.fonteCredito == TFonteCredito::Coluna) {
            // Zeros are the layout's "no credit date": the work date then.
            r.DataCredito = data(lu, numU, d.credito, "data de crédito");
            if (DataRetorno(r.DataCredito).value == 0) r.DataCredito = trabalho;
        }
        // Moves on to the next line before anything is posted. From here on t, and in CNAB 400 lu
        // as well, refer to that next line; the steps below use only the record, the key and the
        // description.
        atual = Texto.ReadLn();
        numAtual = Texto.NumeroLinha();
        // The parameter chooses between the work date and the date of the occurrence; an
        // occurrence date of zero falls back to the work date. The credit date of the
        // DataMovimento readers is copied only after this fallback, so it receives the final
        // value.
        r.DataMovimento = ParaRec.UsarDtMov == "S" ? trabalho : r.DataOcorrencia;
        if (DataRetorno(r.DataMovimento).value == 0) r.DataMovimento = trabalho;
        if (ParaRec.USARDTCREDLIQ == 1 && d.fonteCredito == TFonteCredito::DataMovimento) r.DataCredito = r.DataMovimento;
        auto limpaLocalizacao = [&] { PDefineTitulo("", "", ""); };
        if (cnab240) {
            // The same cuts as in Divide, passed in the order document, type, client. Without a
            // reference the call below clears what the previous title left behind.
            if (d.usoNaLocalizacao && !r.UsoEmpresa.empty())
                PDefineTitulo(Campo(r.UsoEmpresa, 11, 15), Campo(r.UsoEmpresa, 9, 2), Campo(r.UsoEmpresa, 1, 8));
            else
                limpaLocalizacao();
            if (r.ValorTarifa > 0) {
                FLocalizaTitulo();
                PGravaTarifa();
            } else if (d.tarifaSempre) {
                PGravaTarifa();
            }
        } else {
            // The two positions of this call differ in what the occurrence routine finds. Cleared
            // before the charge, the title found for the charge stays in place; cleared after it,
            // the routine starts without a title unless its class sets the key.
            if (d.localizacaoAntesDaTarifa) limpaLocalizacao();
            bool semTarifa = false;
            for (const std::string& c : d.semTarifaEm) semTarifa = semTarifa || r.CodOcorrencia == c;
            if (!semTarifa && r.ValorTarifa > 0) {
                if (d.chaveNaTarifa) PDefineTitulo(chave.CodDocto, chave.TipoDocto, chave.CodCliente);
                FLocalizaTitulo();
                PGravaTarifa();
            }
            if (!d.localizacaoAntesDaTarifa) limpaLocalizacao();
        }
        r.LiquidadoEmCartorio = false;
        // Every title line ends in one section of the report, one no routine handles among the titles
        // not processed: a line no class takes as it stands runs no routine.
        bool tratada = false;
        // Worked out before any routine runs because the report object needs the answer when it is
        // created. That object lives until the end of the pass and so spans all the routines of
        // this title.
        for (const TClasse& c : d.classes) tratada = tratada || c.Casa(r.CodOcorrencia, r);
        const TLinhaRelatorio linha(*this, tratada);
        // The loop does not stop at the first match: if two classes take the same line, both
        // routines run, in the order of the description.
        for (const TClasse& c : d.classes) {
            if (!c.Casa(r.CodOcorrencia, r)) continue;
            if (c.chave) PDefineTitulo(chave.CodDocto, chave.TipoDocto, chave.CodCliente);
            if (AoClassificar) AoClassificar(NomeRotina(c.rotina));
            switch (c.rotina) {
            case TRotina::Confirma: PConfirmaEntrada(d.carteiraNaConfirmacao ? r.Carteira : std::string()); break;
            case TRotina::Rejeita: PRegistraRejeicao(); break;
            case TRotina::Liquida: PLiquidaTitulo(); break;
            case TRotina::Cartorio: PRegistraCartorio(); break;
            case TRotina::Protesto: PRegistraProtesto(); break;
            case TRotina::Baixa: PRegistraBaixaBanco(); break;
            case TRotina::CobrancaEmail: PRegistraCobrancaEmail(); break;
            }
        }
    }
    // Runs once, after the last title. A refusal inside the loop leaves by exception and does not
    // reach this call.
    PGravaMoviBanPendente();
    return true;
}

// ---- Entries -----------------------------------------------------------------------------------

namespace {
// The entry of a bank with two layouts: the record length chooses (0: refused already).
bool PorTamanho(TProcessaRetorno& p, const char* de400, const char* de240) {
    // Any length other than 0 and 400 goes to the CNAB 240 reader, and a bank without one passes a
    // null name and gets false.
    const int tamanho = p.FTamanhoRegistro();
    if (tamanho == 0) return false;
    if (tamanho == 400) return Ler(p, de400);
    return de240 ? Ler(p, de240) : false;
}
} // namespace

bool TProcessaRetorno::FProcessaBB() { return FRetornoBancoBrasil(); }

// Tells the two CNAB 400 forms of this bank apart by the first column of the second line, the
// first record after the header. The loop makes sure two lines exist before Linhas[1] is indexed;
// a shorter file answers false and goes to the ordinary reader.
bool TProcessaRetorno::FBB400Convenio7() {
    Texto.Rewind();
    for (int i = 0; i < 2; ++i) {
        if (Texto.Eof()) return false;
        Texto.ReadLn();
    }
    return Campo(Texto.Linhas[1], 1, 1) == "7";
}

bool TProcessaRetorno::FProcessaBB400() {
    // The check comes before the second line is examined, and it is made here because neither CNAB
    // 400 description of this bank sets verifica.
    if (!FVerificaArquivo(400)) return false;
    if (FBB400Convenio7()) return FProcessaBB400Conv7();
    return Ler(*this, "FProcessaBB400");
}
bool TProcessaRetorno::FProcessaBB400Conv7() { return Ler(*this, "FProcessaBB400Conv7"); }
bool TProcessaRetorno::FProcessaBB240() { return Ler(*this, "FProcessaBB240"); }
bool TProcessaRetorno::FProcessaSantander() { return PorTamanho(*this, "FProcessaSantander400", "FProcessaSantander240"); }
bool TProcessaRetorno::FProcessaSantander400() { return Ler(*this, "FProcessaSantander400"); }
bool TProcessaRetorno::FProcessaSantander240() { return Ler(*this, "FProcessaSantander240"); }
bool TProcessaRetorno::FProcessaBradesco400() { return Ler(*this, "FProcessaBradesco400"); }
bool TProcessaRetorno::FProcessaItau400() { return Ler(*this, "FProcessaItau400"); }
bool TProcessaRetorno::FProcessaSicoob() { return PorTamanho(*this, "FProcessaSicoob400", "FProcessaSicoob240"); }
bool TProcessaRetorno::FProcessaSicoob400() { return Ler(*this, "FProcessaSicoob400"); }
bool TProcessaRetorno::FProcessaSicoob240() { return Ler(*this, "FProcessaSicoob240"); }
bool TProcessaRetorno::FProcessaBRB400() { return Ler(*this, "FProcessaBRB400"); }
bool TProcessaRetorno::FProcessaBanestes() { return PorTamanho(*this, "FProcessaBanestes400", "FProcessaBanestes240"); }
bool TProcessaRetorno::FProcessaBanestes400() { return Ler(*this, "FProcessaBanestes400"); }
bool TProcessaRetorno::FProcessaBanestes240() { return Ler(*this, "FProcessaBanestes240"); }
bool TProcessaRetorno::FProcessaHSBC() { return PorTamanho(*this, "FProcessaHSBC400", "FProcessaHSBC240"); }
bool TProcessaRetorno::FProcessaHSBC400() { return Ler(*this, "FProcessaHSBC400"); }
bool TProcessaRetorno::FProcessaHSBC240() { return Ler(*this, "FProcessaHSBC240"); }
bool TProcessaRetorno::FProcessaMercantil() { return PorTamanho(*this, "FProcessaMercantil400", "FProcessaMercantil240"); }
bool TProcessaRetorno::FProcessaMercantil400() { return Ler(*this, "FProcessaMercantil400"); }
bool TProcessaRetorno::FProcessaMercantil240() { return Ler(*this, "FProcessaMercantil240"); }
// Banco do Nordeste has no CNAB 240 reader: such a file ends the run without a word.
bool TProcessaRetorno::FProcessaBNB() { return PorTamanho(*this, "FProcessaBNB400", nullptr); }
bool TProcessaRetorno::FProcessaBNB400() { return Ler(*this, "FProcessaBNB400"); }
// Both descriptions behind this entry set verifica, so LeCnab checks the file against the chosen
// layout before reading it.
bool TProcessaRetorno::FProcessaSafra() { return PorTamanho(*this, "FProcessaSafra400", "FProcessaSafra240"); }
bool TProcessaRetorno::FProcessaSafra400() { return Ler(*this, "FProcessaSafra400"); }
bool TProcessaRetorno::FProcessaSafra240() { return Ler(*this, "FProcessaSafra240"); }
bool TProcessaRetorno::FProcessaSicredi() { return PorTamanho(*this, "FProcessaSicredi400", "FProcessaSicredi240"); }
bool TProcessaRetorno::FProcessaSicredi400() { return Ler(*this, "FProcessaSicredi400"); }
bool TProcessaRetorno::FProcessaSicredi240() { return Ler(*this, "FProcessaSicredi240"); }
// There is a single layout for this bank, so no choice by record length is made; the check in
// LeCnab is given 240 from the description.
bool TProcessaRetorno::FProcessaCaixa240() { return Ler(*this, "FProcessaCaixa240"); }
