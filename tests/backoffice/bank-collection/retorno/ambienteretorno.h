#pragma once
// The return-run tests' database, session, fixture lines built by byte position, and files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "backoffice/bank-collection/retorno/processaretorno.h"
#include "core/conexao.h"
#include "core/globais.h"
#include "core/inicio.h"
#include "platform/db/db.h"
#include "platform/messages/messages.h"
#include "platform/os/process.h"
#include "platform/text/text.h"
#include "support/testdb.h"

namespace mvtest {

// A fixed-width record: blanks, then fields put at 1-based byte positions.
class LinhaCnab {
public:
    explicit LinhaCnab(size_t largura) : s_(largura, ' ') {}
    // A line already built, to put more fields on.
    explicit LinhaCnab(std::string linha) : s_(std::move(linha)) {}
    LinhaCnab& Poe(size_t pos, const std::string& texto) {
        s_.replace(pos - 1, texto.size(), texto);
        return *this;
    }
    // An amount in cents, zero-filled to the width.
    LinhaCnab& Valor(size_t pos, size_t largura, long long centavos) {
        std::string v = std::to_string(centavos);
        return Poe(pos, std::string(largura - v.size(), '0') + v);
    }
    const std::string& str() const { return s_; }

private:
    std::string s_;
};

// A reader put in place of a bank's for one test, the bank's own reader given back afterwards.
class LeitorTrocado {
public:
    LeitorTrocado(std::string banco, TLeitorRetorno leitor) : banco_(std::move(banco)) {
        auto it = LeitoresRetorno().find(banco_);
        if (it != LeitoresRetorno().end()) antigo_ = it->second;
        RegistraLeitorRetorno(banco_, std::move(leitor));
    }
    ~LeitorTrocado() { RegistraLeitorRetorno(banco_, antigo_); }

private:
    std::string banco_;
    TLeitorRetorno antigo_;
};

inline void Sql(plat::db::Connection& c, const std::vector<std::string>& comandos) {
    for (const auto& s : comandos) c.ExecuteDirect(s);
}
inline std::string Um(plat::db::Connection& c, const std::string& sql) {
    plat::db::Query q(c);
    q.SetSQL(sql);
    q.Open();
    return q.Eof() ? std::string("<nada>") : plat::Trim(q.Fields(0).AsString());
}
inline int ContaRegistros(plat::db::Connection& c, const std::string& sql) { return std::stoi(Um(c, sql)); }

#ifdef MV_MVDB_EXE
// `banco` brought up to date by `mvdb upgrade` as its owner runs it (twice: the second run must
// add nothing).
inline TestDatabase AtualizadoPorMvdb(TestDatabase banco) {
    banco.ReleaseForOtherProcesses();
    for (const char* vez : {"primeira", "segunda"}) {
        plat::ProcessOptions o;
        o.captureOutput = o.captureError = true;
        o.stdinFromNull = true;
        auto p = plat::StartProcess(MV_MVDB_EXE, {"upgrade", banco.Path(), "--schema-dir", MV_SCHEMA_DIR}, o);
        p->WaitFor(-1);
        const std::string saida = p->Output() + p->ErrorOutput();
        if (p->ExitCode() != 0 || (std::string(vez) == "segunda" && saida.find("nada a acrescentar") == std::string::npos))
            throw std::runtime_error(std::string("mvdb upgrade, ") + vez + " vez: " + saida);
    }
    return banco;
}
#endif

// Branch "01", user DEMO, work date 05/03/2025; collection form "05" (posting type "REC"), notary
// form "06", settlement operation "001"; Unibanco, Caixa and Banco Real with an account each;
// customer 00000123 MARIA with the title NF123 (FT, 100.00 open).
class AmbienteRetorno : public ::testing::Test {
protected:
    AmbienteRetorno() = default;
    // The environment on another database (one made before the schema's additions).
    explicit AmbienteRetorno(TestDatabase banco) : db(std::move(banco)) {}

    TestDatabase db;
    std::unique_ptr<plat::db::Connection> con = db.Connect();
    plat::ScopedRecordingMessages msgs;
    std::filesystem::path pasta;

    void SetUp() override {
        TConexao::get().setConexao(con.get());
        CodEmpresaLogada = "01";
        NomeUsuarioLogado = "DEMO";
        UsuarioAtual = "DEMO";
        DataAtual = "05/03/2025";
        Sql(*con, {
            "INSERT INTO FILIAIS (CODEMPRESA, NOMEEMPRESA) VALUES ('01', 'LOJA')",
            "INSERT INTO PARACAD (USARLOG) VALUES ('N')",
            "INSERT INTO PARAREC (OPLIQDOCREC, FORMAPGTOCOBBAN, FORMAPGTOCARTORIO, GERACAIXADELIQUIDACOES,"
            " GERABANCOCONCILIADO, GERAUMMOVIBAN, USARDTCREDLIQ) VALUES ('001', '05', '06', 'N', 'N', 0, 0)",
            "INSERT INTO FORPGTO (CODFORMA, DESCFORMA, TIPOLANREC) VALUES ('05', 'COBRANCA', 'REC')",
            "INSERT INTO FORPGTO (CODFORMA, DESCFORMA, TIPOLANREC) VALUES ('06', 'CARTORIO', 'REC')",
            "INSERT INTO CDOPERC (CODOPER, DESCRICAO, GERACTB) VALUES ('001', 'LIQUIDACAO', 'N')",
            "INSERT INTO PARABAN (TIPOLANTARIFA, CONTACXTARIFA, GRAVADESPESASBANCARIAS, GERAMOVIBANDESPBANCARIA)"
            " VALUES ('TAR', '', 'S', 1)",
            "INSERT INTO TIPOLAN (CODIGO, DESCRICAO, DC) VALUES ('TAR', 'TARIFA BANCARIA', 'D')",
            "INSERT INTO BANCOS (CODBANCO, NOMEBANCO) VALUES ('0409', 'UNIBANCO')",
            "INSERT INTO BANCOS (CODBANCO, NOMEBANCO) VALUES ('0104', 'CAIXA')",
            "INSERT INTO BANCOS (CODBANCO, NOMEBANCO) VALUES ('0356', 'BANCO REAL')",
            "INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('409', '1234', '0012345-6', '01')",
            "INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('104', '0777', '00090000-4', '01')",
            "INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('356', '0555', '7654321', '01')",
            "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA, MODELO) VALUES ('01', '0409', '1234', '0012345-6', 0)",
            "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA, MODELO, NOCONVENIO) VALUES"
            " ('01', '0104', '0777', '90000', 2, '123456')",
            "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, CONTA, MODELO) VALUES ('01', '0356', '0555', '7654321', 0)",
            "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO) VALUES ('00000123', 'MARIA', 'S')",
        });
        Titulo("NF123", 100);
        pasta = std::filesystem::path(db.Path()).parent_path() /
                ("retorno-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(pasta);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(pasta, ec);
        TConexao::get().setConexao(nullptr);
    }

    void Titulo(const std::string& doc, double valor, const std::string& nosso = "", const std::string& empresa = "01",
                const std::string& venc = "2025-03-10") {
        plat::db::Query q(*con);
        q.SetSQL("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO, VALORDOCTO,"
                 " VALORPAGO, VALORDESC, VALORDEVOL, NOSSONUMERO, CODCART, CONTACXA) VALUES (:E, :D, '00000123', 'FT', '1',"
                 " :V, :VAL, 0, 0, 0, :N, '001', '1001')");
        q.ParamByName("E").AsString(empresa);
        q.ParamByName("D").AsString(doc);
        q.ParamByName("V").AsString(venc);
        q.ParamByName("VAL").AsFloat(valor);
        q.ParamByName("N").AsString(nosso);
        q.ExecSQL();
    }

    std::string Arquivo(const std::string& nome, const std::vector<std::string>& linhas) {
        const auto p = pasta / nome;
        std::ofstream f(p, std::ios::binary);
        for (const auto& l : linhas) f << l << "\r\n";
        return p.string();
    }
    static std::string Le(const std::string& caminho) {
        std::ifstream f(caminho, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }

    // The screen's run: creation, the bank typed, the file chosen, the validation's collection
    // parameters, then the button.
    std::unique_ptr<TProcessaRetorno> Tela(const std::string& banco, const std::string& arquivo) {
        auto p = std::make_unique<TProcessaRetorno>(*con);
        p->Inicializa();
        p->CodBanco = banco;
        p->Arquivo = arquivo;
        p->AbreParamRem();
        return p;
    }

    // Unibanco's header and a plain detail record.
    static std::string CabecalhoUnibanco(const std::string& variante = "") {
        return LinhaCnab(400).Poe(1, "02RETORNO").Poe(77, "409UNIBANCO").Poe(95, "050325").Poe(115, variante).str();
    }
    static LinhaCnab DetalheUnibanco(const std::string& ocorrencia, const std::string& doc, long long pago = 0) {
        LinhaCnab l(400);
        l.Poe(1, "1").Poe(18, "1234").Poe(22, "012345").Poe(38, "FT").Poe(40, "00000123").Poe(49, doc);
        l.Poe(109, ocorrencia).Poe(111, "040325").Poe(117, "SEU" + doc).Poe(127, "12345678901").Poe(147, "100325");
        l.Valor(153, 13, 10000).Valor(176, 13, 0).Valor(189, 13, 0).Valor(228, 13, 0).Valor(241, 13, 0);
        l.Valor(254, 13, pago).Valor(267, 13, 0);
        return l;
    }
    // The file's trailer at line `linha`: its sequence number is the line's.
    static std::string Rodape(size_t linha) {
        std::string n = std::to_string(linha);
        return LinhaCnab(400).Poe(1, "9").Poe(395, std::string(6 - n.size(), '0') + n).str();
    }
    // A CNAB 240 file's trailer at line `linha`, counting every record of the file.
    static std::string Rodape240(const std::string& banco3, size_t linha) {
        std::string n = std::to_string(linha);
        return LinhaCnab(240).Poe(1, banco3 + "99999").Poe(24, std::string(6 - n.size(), '0') + n).str();
    }
};

} // namespace mvtest
