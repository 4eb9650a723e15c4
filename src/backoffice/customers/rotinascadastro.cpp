/*
 * Supplies the helpers the registration code shares: a row of named values, text formatting for
 * phones and numbers, change records in MVINTEG, checks of what the database and the logged
 * company use, and validation of typed dates. The database helpers run on the connection they are
 * given, and several look for a column before selecting it. The date checks build on CompletaData,
 * which fills in missing parts before the text is parsed, written back to the edit or refused with
 * a warning.
 */
#include "backoffice/customers/rotinascadastro.h"

#include "core/funcoes.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "platform/datetime/datetime.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/messages/messages.h"
#include "platform/text/text.h"

bool UsaMvInteg = false;
bool UsaContaPorFilial = false;
bool SessaoUtilizaNFCe = false;
bool SessaoUtilizaOS = false;
bool OpcaoOfflinePrograma = false;

void TLinhaTabela::Define(const std::string& coluna, const plat::Variant& valor) {
    // Names are stored in upper case and searched the same way, so a row holds one entry per
    // column whatever the case used by the caller. Replacing in place keeps the column order.
    std::string nome = plat::UpperCase(coluna);
    for (auto& c : colunas_)
        if (c.first == nome) {
            c.second = valor;
            return;
        }
    colunas_.emplace_back(std::move(nome), valor);
}

plat::Variant TLinhaTabela::Valor(const std::string& coluna) const {
    std::string nome = plat::UpperCase(coluna);
    for (const auto& c : colunas_)
        if (c.first == nome) return c.second;
    // A missing column answers a default Variant; use Tem to tell it from a column that is present
    // without a value.
    return {};
}

bool TLinhaTabela::Tem(const std::string& coluna) const {
    std::string nome = plat::UpperCase(coluna);
    for (const auto& c : colunas_)
        if (c.first == nome) return true;
    return false;
}

std::string ApenasDigitos(const std::string& texto) { return plat::OnlyDigits(plat::Trim(texto)); }

std::string FormataTelefone(const std::string& texto) {
    std::string t = plat::Trim(texto);
    for (const char* livre : {"0800", "0500", "0300"})
        if (t.rfind(livre, 0) == 0) return t;
    // Only the first 16 characters count, so "(11) 3333-4444 ramal 5" loses the 5 and becomes
    // "(11)3333-4444".
    std::string d = plat::OnlyDigits(t.substr(0, 16));
    // Catches a prefix hidden behind punctuation, as in "(0800) 123".
    if (d.rfind("0800", 0) == 0 || d.rfind("0500", 0) == 0 || d.rfind("0300", 0) == 0) return t;
    // Needs at least four digits; the calls below pass eight or nine.
    auto numero = [](const std::string& n) { return n.substr(0, n.size() - 4) + "-" + n.substr(n.size() - 4); };
    // Ten or eleven digits carry an area code: "11988887777" becomes "(11)98888-7777". Eight or
    // nine give "3333-4444", and other lengths come back as bare digits.
    if (d.size() == 10 || d.size() == 11) return "(" + d.substr(0, 2) + ")" + numero(d.substr(2));
    if (d.size() == 8 || d.size() == 9) return numero(d);
    return d;
}

std::string FormataNumero(int largura, int decimais, double valor) {
    // Two decimals give the mask "0.00". The width covers the whole text, separator included:
    // width 6 without decimals turns 42 into "000042".
    std::string mascara = decimais > 0 ? "0." + std::string(static_cast<size_t>(decimais), '0') : "0";
    return plat::PadLeft(plat::FormatFloat(mascara, valor), largura, '0');
}

void GeraMvIntegDataSet(const std::string& tabela, const std::string& chave, const std::string& acao,
                        const TLinhaTabela& registro, const std::string& nomeDataSet, plat::db::Connection& conexao) {
    if (plat::Trim(chave).empty()) throw plat::Exception("Chave inválida para o MvInteg");
    // Only action "E" may come without a row; it is then recorded by a single entry with an empty
    // field name.
    if (acao != "E" && registro.Vazia()) throw plat::Exception("O componente TQuery " + nomeDataSet + " está vazio!");
    plat::db::Query q(conexao);
    q.SetSQL("INSERT INTO MVINTEG (DT_MOVIMENTO, ACAO, TABELA, ALIAS, CHAVE, CAMPO1, CAMPO2, CAMPO3, CAMPO4) "
             "VALUES (:DT_MOVIMENTO, :ACAO, :TABELA, :ALIAS, :CHAVE, :CAMPO1, :CAMPO2, :CAMPO3, :CAMPO4)");
    TDateTime data;
    // Falls back to today's date when the working date's text does not parse.
    if (!plat::TryStrToDate(DataTrabalhoTexto, data)) data = plat::Date();
    auto grava = [&](const std::string& campo, const std::string& valor) {
        q.ParamByName("DT_MOVIMENTO").AsDate(data);
        q.ParamByName("ACAO").AsString(acao);
        q.ParamByName("TABELA").AsString(plat::UpperCase(tabela));
        q.ParamByName("ALIAS").AsString(nomeDataSet);
        q.ParamByName("CHAVE").AsString(chave);
        q.ParamByName("CAMPO1").AsString(campo);
        // The value is split over three fields of 100 characters: 250 characters fill 100, 100 and
        // 50, and anything past 300 is not stored.
        q.ParamByName("CAMPO2").AsString(plat::Copy(valor, 1, 100));
        q.ParamByName("CAMPO3").AsString(plat::Copy(valor, 101, 100));
        q.ParamByName("CAMPO4").AsString(plat::Copy(valor, 201, 100));
        q.ExecSQL();
    };
    if (registro.Vazia()) {
        grava("", "");
        return;
    }
    // Writes one MVINTEG entry per column, all with the same key and action.
    for (const auto& [coluna, valor] : registro.Colunas()) grava(coluna, valor.AsString());
}

bool ExisteColuna(plat::db::Connection& conexao, const std::string& tabela, const std::string& coluna) {
    plat::db::Query q(conexao);
    q.SetSQL("SELECT COUNT(*) EXISTE FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :TABELA "
             "AND RDB$FIELD_NAME = :CAMPO");
    // Firebird keeps unquoted names in upper case in its system tables, hence the conversion.
    // COUNT always answers one row, so no Eof test is needed.
    q.ParamByName("TABELA").AsString(plat::UpperCase(tabela));
    q.ParamByName("CAMPO").AsString(plat::UpperCase(coluna));
    q.Open();
    return q.FieldByName("EXISTE").AsInteger() > 0;
}

bool UtilizaNFCe(plat::db::Connection& conexao) {
    if (!SessaoUtilizaNFCe) return false;
    // Both columns are checked first because selecting a missing one would raise an error instead
    // of answering false.
    if (!ExisteColuna(conexao, "PARANFCE", "CODEMPRESA") || !ExisteColuna(conexao, "PARANFCE", "TIPOAMBIENTE")) return false;
    plat::db::Query q(conexao);
    q.SetSQL("SELECT TIPOAMBIENTE FROM PARANFCE WHERE CODEMPRESA = :CODEMPRESA");
    q.ParamByName("CODEMPRESA").AsString(CodEmpresaLogada);
    q.Open();
    return !q.Eof() && !plat::Trim(q.FieldByName("TIPOAMBIENTE").AsString()).empty();
}

bool UtilizaREDF(plat::db::Connection& conexao) {
    if (!ExisteColuna(conexao, "PARANF", "UTILIZAREDF")) return false;
    plat::db::Query q(conexao);
    // The LEFT JOIN keeps the parameters of a company without a FILIAIS row; its state is then not
    // "SP" and the answer is false.
    q.SetSQL("SELECT PARANF.UTILIZAREDF, FILIAIS.ESTADO FROM PARANF LEFT JOIN FILIAIS ON FILIAIS.CODEMPRESA = "
             "PARANF.CODEMPRESA WHERE PARANF.CODEMPRESA = :CODEMPRESA");
    q.ParamByName("CODEMPRESA").AsString(CodEmpresaLogada);
    q.Open();
    return !q.Eof() && plat::Trim(q.FieldByName("UTILIZAREDF").AsString()) == "S" &&
           plat::Trim(q.FieldByName("ESTADO").AsString()) == "SP";
}

std::string RetornaUrlVideo(plat::db::Connection& conexao, const std::string& rotina) {
    if (!ExisteColuna(conexao, "VIDEOS_TREINAMENTO", "URL_VIDEO")) return {};
    plat::db::Query q(conexao);
    q.SetSQL("SELECT URL_VIDEO FROM VIDEOS_TREINAMENTO WHERE NOME_FORM = :NOME_FORM");
    q.ParamByName("NOME_FORM").AsString(rotina);
    q.Open();
    return q.Eof() ? std::string() : plat::Trim(q.FieldByName("URL_VIDEO").AsString());
}

TTratamentoOffline::TTratamentoOffline(plat::db::Connection& conexao, bool opcaoOffline)
    : conexao_(conexao), opcao_(opcaoOffline) {}

bool TTratamentoOffline::verificaModoOffline() {
    if (!opcao_) return false;
    try {
        plat::db::Query q(conexao_);
        // Selecting every column and using FindField lets the query run on a database that lacks
        // the column.
        q.SetSQL("SELECT * FROM PARAWEB");
        q.Open();
        if (q.Eof()) return false;
        plat::db::Field* f = q.FindField("UTILIZAINTEGWEBSERVICE");
        // With a PARAWEB row present, a missing column or a value other than 1 means offline.
        return !f || f->AsInteger() != 1;
    } catch (const std::exception&) {
        // A failed query, such as one on a missing table, answers "not offline" instead of
        // reaching the caller.
        return false;
    }
}

bool TTratamentoOffline::ehServidor() {
    plat::db::Query q(conexao_);
    // Unlike verificaModoOffline, errors from this query reach the caller.
    q.SetSQL("SELECT * FROM PARAWEB");
    q.Open();
    if (q.Eof()) return false;
    plat::db::Field* f = q.FindField("CLIENTESERVIDOR");
    return f && plat::UpperCase(plat::Trim(f->AsString())) == "SERVIDOR";
}

std::string CompletaData(const std::string& texto) {
    // An empty edit mask such as "  /  /    " has no digits and is returned untouched.
    if (plat::OnlyDigits(texto).empty()) return texto;
    auto partes = plat::SplitString(texto, "/");
    std::string dia = plat::Trim(partes[0]);
    std::string mes = partes.size() > 1 ? plat::Trim(partes[1]) : std::string();
    std::string ano = partes.size() > 2 ? plat::Trim(partes[2]) : std::string();
    if (dia.empty()) return texto;
    int hojeAno, hojeMes, hojeDia;
    plat::DecodeDate(plat::Date(), hojeAno, hojeMes, hojeDia);
    // On 15/08/2024, "5" becomes "05/08/2024" and "5/3" becomes "05/03/2024". Nothing here checks
    // that the date exists: "99" becomes "99/08/2024" and is left for the caller's parse to
    // refuse.
    if (mes.empty()) mes = plat::IntToStr(hojeMes);
    if (ano.empty()) {
        ano = plat::IntToStr(hojeAno);
    } else if (ano.size() <= 2 && plat::IsDigits(ano)) {
        const int yy = plat::StrToInt(ano);
        // Two-digit years split at 50: 49 becomes 2049 and 50 becomes 1950.
        ano = plat::IntToStr(yy < 50 ? 2000 + yy : 1900 + yy);
    }
    return plat::PadLeft(dia, 2, '0') + "/" + plat::PadLeft(mes, 2, '0') + "/" + ano;
}

bool ValidaData(ICampoEditavel& campo, const std::string& nome, bool permiteBranco) {
    auto recusa = [&](const std::string& msg) {
        plat::ShowMessage(plat::MsgKind::Warning, msg, "Alerta");
        if (campo.CanFocus()) campo.SetFocus();
        return false;
    };
    // Digits are tested rather than an empty text, because a mask leaves its separators in the
    // edit.
    if (plat::OnlyDigits(campo.GetText()).empty()) {
        if (permiteBranco) return true;
        return recusa(nome + " não pode ficar em branco.");
    }
    // The completed text is written before parsing, so a refused date stays on screen in its
    // completed form.
    campo.SetText(CompletaData(campo.GetText()));
    TDateTime data;
    if (!plat::TryStrToDate(plat::Trim(campo.GetText()), data)) return recusa(nome + " inválida.  ");
    campo.SetText(plat::FormatDateTime("dd/mm/yyyy", data));
    return true;
}

bool ValidaPeriodo(ICampoEditavel& inicio, ICampoEditavel& fim, const std::string& nomeInicio, bool /*flag*/,
                   const std::string& lado, const std::string& nomeFim) {
    // Any side other than "Ini", in any case, is taken as leaving the end date.
    const bool saindoInicio = plat::SameText(plat::Trim(lado), "Ini");
    ICampoEditavel& deixado = saindoInicio ? inicio : fim;
    ICampoEditavel& outro = saindoInicio ? fim : inicio;
    const std::string& nomeDeixado = saindoInicio ? nomeInicio : nomeFim;
    const std::string& nomeOutro = saindoInicio ? nomeFim : nomeInicio;
    auto recusa = [](ICampoEditavel& campo, const std::string& msg) {
        plat::ShowMessage(plat::MsgKind::Warning, msg, "Alerta");
        if (campo.CanFocus()) campo.SetFocus();
        return false;
    };
    // Completed and rewritten; false (with the warning) when the text is not a date.
    auto le = [&](ICampoEditavel& campo, const std::string& nome, TDateTime& data) {
        if (!plat::TryStrToDate(plat::Trim(CompletaData(campo.GetText())), data))
            return recusa(campo, nome + " inválida.");
        campo.SetText(plat::FormatDateTime("dd/mm/yyyy", data));
        return true;
    };
    TDateTime dDeixado, dOutro;
    if (plat::OnlyDigits(deixado.GetText()).empty()) return recusa(deixado, nomeDeixado + " não pode ficar em branco.");
    if (!le(deixado, nomeDeixado, dDeixado)) return false;
    // The other edit may still be empty: its own exit fills or refuses it.
    if (plat::OnlyDigits(outro.GetText()).empty()) return true;
    // An invalid date in the other edit is reported under that edit's name and moves the focus
    // there.
    if (!le(outro, nomeOutro, dOutro)) return false;
    // Puts the two dates back in start and end order whichever edit was left. Times are dropped,
    // so a period of a single day is accepted.
    const double dIni = plat::DateOf(saindoInicio ? dDeixado : dOutro).value;
    const double dFim = plat::DateOf(saindoInicio ? dOutro : dDeixado).value;
    if (dIni <= dFim) return true;
    // The edit just left takes the blame: leaving the start with 10/05 when the end is 08/05
    // refuses the start.
    return recusa(deixado, saindoInicio ? nomeInicio + " não pode ser maior que " + nomeFim
                                        : nomeFim + " não pode ser menor que " + nomeInicio);
}

bool EmpresaComRegraEmailPropria() {
    const std::string cliente = NomeClienteConfigurado("REGRAEMAIL");
    // Without the empty test, a missing configured name would match an equally empty company name.
    return !cliente.empty() && plat::UpperCase(NomeEmpresaConfigurada) == plat::UpperCase(cliente);
}

std::vector<std::string> AvisosEmailRegraPropria(const std::string& texto) {
    std::vector<std::string> avisos;
    const std::string t = plat::Trim(texto);
    if (t.empty()) avisos.push_back("Campo e-mail está em branco.");
    // An empty text gets both warnings; one with a capital letter or without "@" gets only this
    // one.
    if (t.empty() || t.find('@') == std::string::npos || t != plat::LowerCase(t))
        avisos.push_back("O e-mail informado não é válido.");
    return avisos;
}
