// The buyer at the till: identification for the upload, the home-delivery check, the carriers,
// the mark of a customer registered here and the customer by a caller's filter.
#include <memory>

#include "devices-interface/jiximp.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/text/text.h"
#include "pos-model/consultas.h"
#include "sale/encerramento.h"
#include "pos-model/registros.h"
#include "posdata/firebird/consultas_comum.h"
#include "posdata/firebird/dmfirebird.h"
#include "general/funcoesmirvano.h"

using consultas::Texto;

// Marks the customer as recorded at the till and resets SINCRONIZADO to 0 in the same statement,
// so the two flags change together. The code is compared as it is given, without the padding
// BuscaIdentificacaoCliente applies, and a code with no match updates nothing.
void TDmFireBird::MarcaClienteGravadoPeloEcf(const std::string& CodCliente) {
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("UPDATE CLIENTE SET GRAVADOPELOECF = 1, SINCRONIZADO = 0 WHERE CODCLIENTE = :CodCliente");
    q->ParamByName("CodCliente").AsString(CodCliente);
    q->ExecSQL();
}

// Both conditions must hold. GravaCliente is compared with "N" alone, so an empty setting counts
// as enabled.
bool TDmFireBird::UsaCadastroClienteWeb() { return params_.UtilizaDavJava && params_.GravaCliente != "N"; }

// Returns the customer in the first row the filter finds, or null when there is none; further
// matches are ignored. A customer needs a COMPCLIE row to be found, as that join is an inner one,
// while a missing city just leaves the city columns null.
std::unique_ptr<ClassCliente::TCliente> TDmFireBird::BuscaClientePorFiltro(const std::string& Filtro) {
    // The filter is pasted after WHERE: text that could end the condition, start another
    // statement or hide the rest is refused. Callers build it with quoted values.
    if (Filtro.find(';') != std::string::npos || Filtro.find("--") != std::string::npos ||
        Filtro.find("/*") != std::string::npos)
        throw plat::Exception("Filtro de cliente inválido: " + Filtro);
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    // The filter may use columns of CLIENTE, CIDADES and COMPCLIE. CODCLIENTE exists in more than
    // one of them, so a filter has to write the table name before it.
    q->SetSQL("SELECT CLIENTE.CODCLIENTE, CLIENTE.NOME, CLIENTE.ENDERECO, CLIENTE.BAIRRO, CLIENTE.NUMERO, "
              "CLIENTE.COMPLEMENTO, COMPCLIE.NUMERONFE, CLIENTE.CGCCPF, CLIENTE.INSCEST, CIDADES.CODCIDADE, "
              "CIDADES.CIDADE AS DESCCIDADE, CLIENTE.ESTADO, CLIENTE.PESSOA_FJ, CLIENTE.CEP, CLIENTE.EMAIL, "
              "CLIENTE.FONE, CLIENTE.PREFIXCELULAR, CLIENTE.CELULAR, CLIENTE.LIMITECREDITO, CLIENTE.CLIBLOQUEADO, "
              "CLIENTE.ATIVO FROM CLIENTE LEFT JOIN CIDADES ON CLIENTE.CODCIDADE = CIDADES.CODCIDADE "
              "INNER JOIN COMPCLIE ON COMPCLIE.CODCLIENTE = CLIENTE.CODCLIENTE WHERE " +
              Filtro);
    q->Open();
    if (q->Eof()) return nullptr;
    auto c = ClassCliente::CriaCliente();
    c->CodCliente = Texto(*q, "CODCLIENTE");
    c->Nome = Texto(*q, "NOME");
    c->Endereco = Texto(*q, "ENDERECO");
    c->Bairro = Texto(*q, "BAIRRO");
    c->Numero = Texto(*q, "NUMERO");
    c->Complemento = Texto(*q, "COMPLEMENTO");
    c->NumeroNFe = Texto(*q, "NUMERONFE");
    c->CGCCPF = Texto(*q, "CGCCPF");
    c->InscEst = Texto(*q, "INSCEST");
    c->CodCidade = Texto(*q, "CODCIDADE");
    c->DescCidade = Texto(*q, "DESCCIDADE");
    c->Estado = Texto(*q, "ESTADO");
    c->Pessoa_FJ = Texto(*q, "PESSOA_FJ");
    c->Cep = Texto(*q, "CEP");
    c->Email = Texto(*q, "EMAIL");
    c->Fone = Texto(*q, "FONE");
    c->PrefixCelular = Texto(*q, "PREFIXCELULAR");
    c->Celular = Texto(*q, "CELULAR");
    c->LimiteCredito = consultas::Numero(*q, "LIMITECREDITO");
    // Both flags are true on the exact text "S" alone, so a customer with neither value filled in
    // is read as not blocked but also not active.
    c->Bloqueado = Texto(*q, "CLIBLOQUEADO") == "S";
    c->Ativo = Texto(*q, "ATIVO") == "S";
    return c;
}

// Gives the first contact or tax id the customer has, in a fixed order: CGCCPF, EMAIL, FONE, then
// the mobile number. An empty or unknown code, or a customer with none of them, gives an empty
// string, while a database error is raised again as plat::Exception.
std::string TDmFireBird::BuscaIdentificacaoCliente(const std::string& CodCliente) {
    if (CodCliente.empty()) return std::string();
    try {
        // The customer code padded to its 8 characters, as every customer code of the till is.
        const std::string codigo = TFuncoesMirvano().ZerosEsquerda(CodCliente, 8);
        // A code of 123 is looked up as 00000123. One that does not fit the 8-character column
        // cannot belong to a customer, so the answer is empty without a query.
        if (!consultas::CabeNaColuna(codigo, 8)) return std::string();
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT CGCCPF, EMAIL, FONE, PREFIXCELULAR, CELULAR FROM CLIENTE WHERE CODCLIENTE = :PCodCliente");
        q->ParamByName("PCodCliente").AsString(codigo);
        q->Open();
        if (q->Eof()) return std::string();
        for (const char* campo : {"CGCCPF", "EMAIL", "FONE"}) {
            const std::string valor = Texto(*q, campo);
            if (!valor.empty()) return valor;
        }
        const std::string celular = Texto(*q, "CELULAR");
        // The prefix is added just when there is a number: 11 and 987654321 give 11987654321,
        // while a prefix alone counts as no phone.
        return celular.empty() ? std::string() : Texto(*q, "PREFIXCELULAR") + celular;
    } catch (const std::exception& e) {
        throw plat::Exception(e.what());
    }
}

// Checks that a home-delivery sale has a valid tax id and a full address. The steps run in order:
// read the customer, validate the CPF or CNPJ, then check the address from the configured source.
// Once the row is found, a refusal also shows the operator a message.
bool TDmFireBird::ValidaDadosEntregaCliente(const std::string& CodCliente) {
    std::string bairro, estado, endereco, numero, municipio, cidade, cgcCpf;
    try {
        std::unique_ptr<plat::db::Query> q;
        CriaQuery(q);
        q->SetSQL("SELECT CLIENTE.BAIRRO, CLIENTE.ESTADO, COMPCLIE.ENDERECONFE, COMPCLIE.NUMERONFE, "
                  "CIDADES.CODMUNICIPIO, CIDADES.CIDADE, CLIENTE.CGCCPF FROM CLIENTE INNER JOIN COMPCLIE ON "
                  "COMPCLIE.CODCLIENTE = CLIENTE.CODCLIENTE INNER JOIN CIDADES ON CIDADES.CODCIDADE = "
                  "CLIENTE.CODCIDADE WHERE CLIENTE.CODCLIENTE = :PCodCliente");
        q->ParamByName("PCodCliente").AsString(CodCliente);
        q->Open();
        // No row means an unknown code or a customer lacking its COMPCLIE or city row, since both
        // joins are inner ones. This case returns false with no message.
        if (q->Eof()) return false;
        // The values are copied into locals declared outside the try block because the query is
        // destroyed at its end, before the checks below run.
        bairro = Texto(*q, "BAIRRO");
        estado = Texto(*q, "ESTADO");
        endereco = Texto(*q, "ENDERECONFE");
        numero = Texto(*q, "NUMERONFE");
        municipio = Texto(*q, "CODMUNICIPIO");
        cidade = Texto(*q, "CIDADE");
        cgcCpf = Texto(*q, "CGCCPF");
    } catch (const std::exception& e) {
        ExibeMensagem(std::string("Erro ao consultar cadastro do cliente.\r") + e.what(), tmErro, btOk);
        return false;
    }
    // The length chooses the rule: an 11-digit CPF is checked as "F", a 14-digit CNPJ as "J". An
    // empty id goes down the "F" path.
    if (!TFuncoesMirvano().ValidaCPFCNPJ(cgcCpf, cgcCpf.size() < 12 ? "F" : "J")) {
        consultas::Alerta("CNPJ/CPF do consumidor inválido.");
        return false;
    }
    std::string nota;
    bool completo = false;
    // With the setting at "1" the address comes from the delivery fields of the sale in progress,
    // and the address columns read above go unused. The customer row and its tax id are still
    // required in this mode.
    if (params_.UsaEndEntregaVendaDomicilio == "1") {
        nota = "\rAtenção!\rO sistema está configurado para buscar os dados de endereço de entrega.";
        TJixImp* dispositivo = ImpressoraFiscal();
        // The printer device, its closing and the customer may each be absent. Any gap gives a
        // null pointer, which counts as an incomplete address and not as an error.
        const ClassCliente::TCliente* c =
            dispositivo && dispositivo->Encerramento ? dispositivo->Encerramento->Cliente.get() : nullptr;
        completo = c && !c->Enderecoent.empty() && !c->Numeroent.empty() && !c->Bairroent.empty() &&
                   !c->DescCidadeent.empty() && !c->Estadoent.empty();
    } else {
        nota = "\rAtenção!\rO sistema está configurado para buscar os dados de endereço da NF-e.";
        // Here the six stored values must all be filled in, among them the street and number kept
        // for the NF-e in COMPCLIE and the city's municipality code.
        completo = !bairro.empty() && !estado.empty() && !endereco.empty() && !numero.empty() && !municipio.empty() &&
                   !cidade.empty();
    }
    if (!completo) {
        // The text ends with nota, so the operator knows which address to complete: the sale's
        // delivery address or the one in the customer's record.
        consultas::Alerta("Para vendas com entrega a domicílio devem ser informados o CNPJ/CPF,\r o logradouro, "
                          "número, bairro, a cidade e a UF do cliente." +
                          nota);
        return false;
    }
    return true;
}

// Lists every row of TRANSPT, without a filter or a set order. An empty table gives an empty list
// and not null, and a database error goes to the caller.
std::unique_ptr<TColTransportadora> TDmFireBird::BuscaTransportadoras() {
    auto lista = std::make_unique<TColTransportadora>();
    std::unique_ptr<plat::db::Query> q;
    CriaQuery(q);
    q->SetSQL("SELECT CODTRANSPT, NOME FROM TRANSPT");
    q->Open();
    for (; !q->Eof(); q->Next()) {
        auto t = std::make_unique<TTransportadora>();
        t->CodTranspt = Texto(*q, "CODTRANSPT");
        t->Nome = Texto(*q, "NOME");
        lista->Add(std::move(t));
    }
    return lista;
}
