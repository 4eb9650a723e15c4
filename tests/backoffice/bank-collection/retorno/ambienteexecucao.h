#pragma once
// The return run's shared routines on a real database: bank "0341" with its collection parameters
// (account 12345, digit 6, agency 0400) and the bank account stored as "12345-6", titles made with
// any key, and a run context whose header already matched that account.
#include "backoffice/bank-collection/retorno/ambienteretorno.h"

namespace mvtest {

class AmbienteExecucao : public AmbienteRetorno {
protected:
    void SetUp() override {
        AmbienteRetorno::SetUp();
        Sql(*con, {
            "INSERT INTO BANCOS (CODBANCO, NOMEBANCO) VALUES ('0341', 'ITAU')",
            "INSERT INTO PARAMREM (CODEMPRESA, CODBANCO, AGENCIA, DIGAGEN, CONTA, DIGCONTA, MODELO, NOCONVENIO)"
            " VALUES ('01', '0341', '0400', '', '12345', '6', 0, '777')",
            "INSERT INTO CONTAS (CODBANCO, CODAGEN, CONTA, CODEMPRESA) VALUES ('341', '0400', '12345-6', '01')",
            "INSERT INTO CLIENTE (CODCLIENTE, NOME, ATIVO, CGCCPF) VALUES ('00000200', 'JOSE DA SILVA', 'S',"
            " '11222333000181')",
        });
    }

    // An open title (situation 1) of bank 0341 unless told otherwise.
    void TituloDe(const std::string& doc, double valor, const std::string& nosso, const std::string& banco = "0341",
                  const std::string& empresa = "01", const std::string& cliente = "00000123",
                  const std::string& venc = "2025-03-10", const std::string& situacao = "1") {
        plat::db::Query q(*con);
        q.SetSQL("INSERT INTO DOCUREC (CODEMPRESA, CODDOCTO, CODCLIENTE, TIPODOCTO, SITUACAO, DT_VENCIMENTO, VALORDOCTO,"
                 " VALORPAGO, VALORDESC, VALORDEVOL, NOSSONUMERO, CODCART, CONTACXA, CODBANCO) VALUES (:E, :D, :C,"
                 " 'FT', :S, :V, :VAL, 0, 0, 0, :N, '001', '1001', :B)");
        q.ParamByName("E").AsString(empresa);
        q.ParamByName("D").AsString(doc);
        q.ParamByName("C").AsString(cliente);
        q.ParamByName("S").AsString(situacao);
        q.ParamByName("V").AsString(venc);
        q.ParamByName("VAL").AsFloat(valor);
        q.ParamByName("N").AsString(nosso);
        q.ParamByName("B").AsString(banco);
        q.ExecSQL();
    }

    // The run of bank 0341 with the header matched: what a reader has done before its first line.
    std::unique_ptr<TProcessaRetorno> Execucao() {
        auto p = Tela("0341", "");
        p->Registro.BancoArquivo = "0341";
        p->Registro.ContaArquivo = "00012345";
        p->Registro.AgenciaArquivo = "0400";
        p->Registro.DataArquivo = "05/03/2025";
        EXPECT_TRUE(p->FLocalizaContaCobranca());
        return p;
    }
    // One detail line: occurrence, our-number, document, amounts; the dates of 04/03/2025.
    static void Linha(TProcessaRetorno& p, const std::string& ocorrencia, const std::string& nosso,
                      const std::string& doc, double pago = 0, double desconto = 0) {
        p.PLimpaRegistro();
        p.PDefineTitulo("", "", "");
        p.Registro.CodOcorrencia = ocorrencia;
        p.Registro.NossoNumero = nosso;
        p.Registro.SeuNumero = doc;
        p.Registro.DataOcorrencia = "04/03/2025";
        p.Registro.DataMovimento = "04/03/2025";
        p.Registro.DataVencimento = "10/03/2025";
        p.Registro.ValorPago = pago;
        p.Registro.ValorLiquido = pago;
        p.Registro.ValorDesconto = desconto;
        p.Registro.LiquidadoEmCartorio = false;
    }
};

} // namespace mvtest
