// What every return run passes through before its first detail line: the remembered folder, the
// match of the file header to the collection parameters and to the company's bank account, and
// the current return record's amount converter and clearing.
#include <cctype>
#include <cstdlib>

#include "backoffice/bank-collection/retorno/processaretorno.h"
#include "backoffice/bank-collection/retorno/utilretorno.h"
#include "core/funcoes.h"
#include "core/inicio.h"
#include "core/movimentos.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/messages/messages.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"

namespace {

const char* const kSecao = "FProcRet";
const char* const kChave = "CaminhoArquivoRetorno";

using retornoutil::Txt;

bool SoAlgarismos(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (!std::isdigit(c)) return false;
    return true;
}
std::string SemZerosAEsquerda(const std::string& s) {
    const size_t i = s.find_first_not_of('0');
    return i == std::string::npos ? "0" : s.substr(i);
}
// The stored account read as a number against the header's value: both must be digits, so an
// account such as "12345-6" never matches here (reading it as a number would abort the run).
bool MesmoNumero(const std::string& conta, const std::string& valor) {
    const std::string a = plat::Trim(conta), b = plat::Trim(valor);
    return SoAlgarismos(a) && SoAlgarismos(b) && SemZerosAEsquerda(a) == SemZerosAEsquerda(b);
}
using retornoutil::SemTraco;
std::string Banco4(const std::string& s) { return StrZero(plat::Trim(s), 4); }

} // namespace

std::string TProcessaRetorno::PastaRetorno(const std::string& arquivo) {
    const size_t barra = arquivo.find_last_of("\\/");
    return barra == std::string::npos ? std::string() : arquivo.substr(0, barra + 1);
}

void TProcessaRetorno::PGravaCaminhoRetorno() {
    if (plat::TrimRight(Arquivo).empty()) return;
    try {
        plat::TIniFile ini(CaminhoIni.empty() ? plat::BesideExe("Recvmod.ini") : CaminhoIni);
        ini.WriteString(kSecao, kChave, PastaRetorno(Arquivo));
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          std::string("Ocorreu um erro ao tentar salvar o caminho do arquivo:\r") + e.what());
    }
}

void TProcessaRetorno::PLeCaminhoRetorno() {
    try {
        plat::TIniFile ini(CaminhoIni.empty() ? plat::BesideExe("Recvmod.ini") : CaminhoIni);
        Arquivo = ini.ReadString(kSecao, kChave, "");
    } catch (const std::exception& e) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          std::string("Ocorreu um erro ao tentar carregar o caminho do arquivo: \r") + e.what());
    }
}

bool TProcessaRetorno::FLocalizaContaCobranca() {
    Registro.EmpresaConta.clear();
    Registro.ContaCorrente.clear();
    Registro.AgenciaConta.clear();
    const std::string banco = plat::Trim(CodBanco);
    if (Registro.BancoArquivo != banco) {
        plat::ShowMessage(plat::MsgKind::Warning,
                          "Atenção. O arquivo indicado não corresponde a um arquivo de retorno do banco selecionado.\r" +
                              (ArquivoMarcado()
                               ? std::string("Linha 1: o arquivo traz a marca \"ARQUIVO JA PROCESSADO\" de um "
                                             "processamento anterior.")
                               : "Linha 1, campo banco: esperado \"" + banco + "\", encontrado \"" +
                                     Registro.BancoArquivo + "\"."));
        return false;
    }
    const std::string valor = plat::Trim(Registro.ContaArquivo);
    // The rows of the branch and bank; the alternatives of the header's account or covenant are
    // weighed here, each value compared as text (none of them reaches the SQL text).
    plat::db::Query q(con_);
    q.SetSQL("SELECT * FROM PARAMREM WHERE CODEMPRESA = :PCodEmpresa AND CODBANCO = :PCodBanco");
    q.ParamByName("PCodEmpresa").AsString(CodEmpresaLogada);
    q.ParamByName("PCodBanco").AsString(banco);
    q.Open();
    bool achou = false;
    std::string conta, digConta, agencia, digAgen, usaContaUnica;
    for (; !q.Eof() && !achou; q.Next()) {
        const std::string noConvenio = Txt(q, "NOCONVENIO");
        bool casa = noConvenio == valor || MesmoNumero(Txt(q, "CONTA"), valor) ||
                    (banco == "0748" && Txt(q, "CODBENEFICIARIO") == valor) ||
                    (valor.size() > 1 && noConvenio == valor.substr(1, 6));
        if (!casa && banco == "0422") {
            const std::string contaDig = Txt(q, "CONTA") + Txt(q, "DIGCONTA");
            casa = Txt(q, "AGENCIA") + Txt(q, "DIGAGEN") == plat::Trim(Registro.AgenciaArquivo) &&
                   (contaDig.size() < 9 ? std::string(9 - contaDig.size(), '0') + contaDig : contaDig) == valor;
        }
        if (!casa) continue;
        achou = true;
        conta = Txt(q, "CONTA");
        digConta = Txt(q, "DIGCONTA");
        agencia = Txt(q, "AGENCIA");
        digAgen = Txt(q, "DIGAGEN");
        usaContaUnica = Txt(q, "USACONTAUNICA");
    }
    // A file's refusal names the line its values come from (the header); a slip query has none.
    const std::string linhaCabecalho =
        AbaAPI ? std::string()
               : "\rLinha 1, campo conta/convênio: encontrado \"" + Registro.ContaArquivo + "\", agência \"" +
                     Registro.AgenciaArquivo + "\".";
    if (!achou) {
        plat::ShowMessage(plat::MsgKind::Warning, "Atenção. A conta/convênio (" + Registro.ContaArquivo +
                                                      ") constante neste arquivo \rnão foi encontrada nos parâmetros de "
                                                      "cobrança." + linhaCabecalho);
        return false;
    }
    const std::string empresa = usaContaUnica == "S" ? std::string("ZZ") : CodEmpresaLogada;
    const std::string chaveAgencia = plat::Trim(agencia + digAgen);
    const std::string chaveConta = plat::Trim(conta + digConta);

    struct TConta { std::string CodEmpresa, CodBanco, CodAgen, Conta; };
    std::vector<TConta> contas;
    q.SetSQL("SELECT CODEMPRESA, CODBANCO, CODAGEN, CONTA FROM CONTAS ORDER BY CODBANCO, CODAGEN, CONTA");
    q.Open();
    for (; !q.Eof(); q.Next()) contas.push_back({Txt(q, "CODEMPRESA"), Txt(q, "CODBANCO"), Txt(q, "CODAGEN"), Txt(q, "CONTA")});
    auto toma = [&](const TConta& c) {
        Registro.EmpresaConta = c.CodEmpresa;
        Registro.ContaCorrente = c.Conta;
        Registro.AgenciaConta = c.CodAgen;
    };
    // An account's bank may be stored with three digits: banks are compared zero-filled to four.
    auto mesmoBancoEmpresa = [&](const TConta& c) { return Banco4(c.CodBanco) == Banco4(banco) && c.CodEmpresa == empresa; };
    const TConta* escolhida = nullptr;
    for (const TConta& c : contas)
        if (!escolhida && mesmoBancoEmpresa(c) && c.CodAgen == chaveAgencia && c.Conta == chaveConta) escolhida = &c;
    for (const TConta& c : contas)
        if (!escolhida && mesmoBancoEmpresa(c) && c.Conta == conta) escolhida = &c;
    if (escolhida) {
        toma(*escolhida);
    } else if (banco != "0422") {
        for (const TConta& c : contas)
            if (mesmoBancoEmpresa(c) && SemTraco(c.Conta) == chaveConta) {
                toma(c);
                break;
            }
        if (Registro.EmpresaConta.empty() && Registro.ContaCorrente.empty() && Registro.AgenciaConta.empty())
            for (const TConta& c : contas)
                if (mesmoBancoEmpresa(c) && SemTraco(c.Conta).find(conta) != std::string::npos) {
                    toma(c);
                    break;
                }
    } else {
        const std::string numero = plat::IntToStr(plat::StrToIntDef(conta, 0));
        for (const TConta& c : contas)
            if (mesmoBancoEmpresa(c) && SemTraco(c.Conta).find(numero) != std::string::npos) {
                toma(c);
                break;
            }
    }
    if (!Registro.AgenciaConta.empty() && !Registro.ContaCorrente.empty()) {
        Registro.EmpresaContaTarifa = Registro.EmpresaConta;
        Registro.ContaCorrenteTarifa = Registro.ContaCorrente;
        Registro.AgenciaContaTarifa = Registro.AgenciaConta;
        return true;
    }
    plat::ShowMessage(plat::MsgKind::Information,
                      "A conta " + chaveConta + ", o convênio " + Registro.ContaArquivo + " e/ou a agência " +
                          chaveAgencia + " deste retorno não foram localizadas\rno cadastro de contas correntes da "
                                         "empresa/filial selecionada \"" +
                          CodEmpresaLogada + "\"." + linhaCabecalho);
    if (Tela.FocaCodBanco) Tela.FocaCodBanco();
    return false;
}

double TProcessaRetorno::FValorRetorno(const std::string& texto) {
    const std::string t = plat::Trim(texto);
    if (t.empty()) return 0;
    // An amount that cannot be read is never taken as 0: it would post a settlement of nothing.
    if (t.find_first_not_of("0123456789") != std::string::npos || t.size() > 15)
        throw plat::Exception("Valor ilegível no arquivo retorno: \"" + texto + "\".");
    if (t.find_first_not_of('9') == std::string::npos)
        throw plat::Exception("Valor preenchido com noves no arquivo retorno: \"" + texto + "\".");
    long long n = 0;
    for (char c : t) n = n * 10 + (c - '0');
    return static_cast<double>(n) / 100.0;
}

void TProcessaRetorno::PLimpaRegistro() {
    TRegistroRetorno& r = Registro;
    r.CodOcorrencia.clear();
    r.Motivos.clear();
    r.NossoNumero.clear();
    r.SeuNumero.clear();
    r.DataVencimento.clear();
    r.InscricaoSacado.clear();
    r.DataOcorrencia.clear();
    r.ValorTarifa = r.ValorAcrescimos = r.ValorDesconto = r.ValorAbatimento = r.ValorIOF = 0;
    r.ValorPago = r.ValorLiquido = r.ValorTitulo = 0;
    r.Linha.clear();
    // The title the previous line found is not this line's: a search by a key left over would
    // settle it, or charge it, with this line's money. A reader gives the key of its own line.
    r.CodEmpresaTitulo.clear();
    r.CodCliente.clear();
    r.TipoDocto.clear();
    r.CodDocto.clear();
    QDocurec = TTitulo{};
    QDocurecAberto = false;
}
