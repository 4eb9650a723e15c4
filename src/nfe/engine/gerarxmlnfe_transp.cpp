// The transport group: freight mode, carrier, vehicle, volumes and seals.
#include "core/funcoes.h"
#include "core/sistemas.h"
#include "nfe/engine/contextonfe.h"
#include "nfe/engine/gerarxmlnfe.h"
#include "nfe/engine/leiturasnfe.h"
#include "nfe/engine/gerarxmlnfe_itens.h"
#include "parameters/parametrosbo.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/parametros.h"
#include "records/sessao.h"
#include "nfe/engine/gerarxmlnfe_comum.h"

using G = TClassGerarXmlNfe;

using namespace nfecomum;

namespace {

using plat::db::Query;


// The freight mode of NFSAIDC.TIPOFRETE ("9" for anything unknown).
std::string ModFrete(const std::string& tipoFrete) {
    // Each stored code is one above the code of the XML: "1" becomes "0" and "5" becomes "4". The
    // lookup is on exact text, so the caller trims first.
    static const char* const kModos[][2] = {{"1", "0"}, {"2", "1"}, {"3", "2"}, {"4", "3"}, {"5", "4"}};
    for (const auto& m : kModos)
        if (tipoFrete == m[0]) return m[1];
    return "9";
}

// Appends `parte` to the address, ", " between them.
void Junta(std::string& endereco, const std::string& parte) {
    // Only the right side is trimmed, and a blank part is skipped before the separator is added.
    // "RUA A", "" and "CENTRO" therefore give "RUA A, CENTRO" with no doubled comma.
    const std::string p = plat::TrimRight(parte);
    if (plat::Trim(p).empty()) return;
    endereco = endereco.empty() ? p : endereco + ", " + p;
}

// True when the company's layout is "4.00" and the date parameter has been reached. The tests
// short-circuit, so the date is not looked up for a company without a record or on another layout.
bool LayoutNT15(const std::string& codEmpresa) {
    TParanfe* paranfe = TParametrosBO::getInstancia().getParanfe(codEmpresa);
    return paranfe && plat::Trim(paranfe->Versaolayout) == "4.00" &&
           nfeitens::HojeAPartirDe(
               TParaDiv::GetCampoDate(nfeleituras::ParaDiv(TParametrosBO::getInstancia(), "DATA_NT_1.5")));
}

} // namespace

// An unknown city yields an empty name rather than an error.
std::string TClassGerarXmlNfe::RetornaNomeCidade(plat::db::Connection& conexao, const std::string& codCidade) {
    Query q(conexao);
    q.SetSQL("SELECT CIDADE FROM CIDADES WHERE CODCIDADE = :PCODCIDADE");
    q.ParamByName("PCODCIDADE").AsString(codCidade);
    q.Open();
    return q.Eof() ? std::string() : RemoverCaracteresEspeciais(Campo(q, "CIDADE"));
}

// The state is that of the city in the vehicle's own record, which may differ from the carrier's
// state. Empty means that the plate, or its city, is not registered.
std::string TClassGerarXmlNfe::RetornaUFVeiculo(plat::db::Connection& conexao, const std::string& placa) {
    Query q(conexao);
    q.SetSQL("SELECT CIDADES.ESTADO FROM VEICULOS JOIN CIDADES ON CIDADES.CODCIDADE = VEICULOS.CODCIDADE "
             "WHERE VEICULOS.PLACA = :PLACA");
    q.ParamByName("PLACA").AsString(placa);
    q.Open();
    return q.Eof() ? std::string() : plat::Trim(Campo(q, "ESTADO"));
}

// An unknown plate and a registration without content give the same empty result, which
// GerarTransp takes as a reason to leave the vehicle out.
std::string TClassGerarXmlNfe::RetornaRNTCVeiculo(plat::db::Connection& conexao, const std::string& placa) {
    Query q(conexao);
    q.SetSQL("SELECT RNTC FROM VEICULOS WHERE PLACA = :PLACA");
    q.ParamByName("PLACA").AsString(placa);
    q.Open();
    if (q.Eof()) return {};
    // An empty column also passes the mask test below, since find_first_not_of finds nothing in
    // it; "" and "--/" both return empty.
    const std::string rntc = Campo(q, "RNTC");
    // A value of nothing but mask characters holds no registration.
    if (rntc.find_first_not_of("-/ ") == std::string::npos) return {};
    return rntc;
}

// Tells GerarTransp whether the vehicle group may be written. Before the new rules apply to the
// company the answer is yes; afterwards it depends on the first digit of the CFOP and, inside the
// state, on the municipalities. Digits other than 1, 2, 5 and 6 fall through to yes.
bool TClassGerarXmlNfe::GeraVeiculoTransporte(plat::db::Connection& conexao, Query& cab) {
    if (!LayoutNT15(Campo(cab, "CODEMPRESA"))) return true;
    // A CFOP that does not begin with a digit stops the build with the conversion error.
    const int digito = plat::StrToInt(plat::Trim(Campo(cab, "NOP")).substr(0, 1));
    // CFOPs starting with 2 or 6 are interstate entries and exits, for which the group is left
    // out.
    if (digito == 2 || digito == 6) return false;
    if (digito == 1 || digito == 5) {
        const TFiliais& filial = TSessao::getInstancia().getFilialLogada();
        const std::string uf = plat::Trim(filial.Estado);
        const std::string ufs =
            TParaDiv::GetCampoString(nfeleituras::ParaDiv(TParametrosBO::getInstancia(), "UF_GERAVEICULOTRANSPORTE"));
        // The parameter is searched as plain text, so the branch's state need only occur somewhere
        // in it. The empty check matters because find returns position 0 for an empty string,
        // which would count as a match.
        if (!uf.empty() && ufs.find(uf) != std::string::npos) {
            Query q(conexao);
            q.SetSQL("SELECT CIDADES.CODMUNICIPIO FROM CLIENTE JOIN CIDADES ON CIDADES.CODCIDADE = CLIENTE.CODCIDADE "
                     "WHERE CLIENTE.CODCLIENTE = :PCODCLIENTE");
            q.ParamByName("PCODCLIENTE").AsString(Campo(cab, "CODCLIENTE"));
            q.Open();
            const std::string municipioCliente = q.Eof() ? std::string() : plat::Trim(Campo(q, "CODMUNICIPIO"));
            const std::string municipioFilial = plat::Trim(RetornaCodigoMunicipio(conexao, filial.Codcidade));
            // Within a listed state, the vehicle is dropped when customer and branch are in
            // different municipalities, except in BA. A customer that is not found has an empty
            // municipality, which differs from any filled branch code.
            if (municipioCliente != municipioFilial && uf != "BA") return false;
        }
    }
    return true;
}

// Writes the freight mode first, then the carrier with its vehicle, then the volumes. The vehicle
// is decided inside the carrier block, so a note without a carrier code gets no veicTransp even if
// TRANSPNF holds a plate.
void TClassGerarXmlNfe::GerarTransp(plat::db::Connection& conexao, TContextoNFe& ctx, TDocumentoNFe* doc,
                                    const std::string& codigoAjuste, const std::string& serie,
                                    const std::string& numNF, const std::string& codEmpresa, Query& cab,
                                    TNoNFe* infNFe) {
    // 1
    std::string modFrete = ModFrete(plat::Trim(Campo(cab, "TIPOFRETE")));
    // These adjustment, reversal and reimbursement notes override the stored freight type with
    // "9", but the carrier and volume steps still run.
    if (codigoAjuste == "4" || codigoAjuste == "1" || ctx.NotaEstornoCredito || ctx.Operacao.NotaRessarcimentoST)
        modFrete = "9";
    TNoNFe* transp = CriarElemento(doc, "transp");
    Add(doc, transp, "modFrete", modFrete);
    // Attached before it is filled: the later groups are added to the same node, and the early
    // return in step 3 still leaves the group in the document.
    AdicionarNo(infNFe, transp);

    Query dados(conexao);
    dados.SetSQL("SELECT * FROM TRANSPNF WHERE CODEMPRESA = :PCODEMPRESA AND NUMNF = :PNUMNF AND SERIE = :PSERIE");
    dados.ParamByName("PCODEMPRESA").AsString(codEmpresa);
    dados.ParamByName("PNUMNF").AsString(numNF);
    dados.ParamByName("PSERIE").AsString(serie);
    dados.Open();
    // Both readers stand in for a missing TRANSPNF row with an empty text or zero, so the code
    // below needs no Eof checks of its own.
    auto valor = [&](const char* coluna) { return dados.Eof() ? std::string() : plat::Trim(Campo(dados, coluna)); };
    auto numero = [&](const char* coluna) { return dados.Eof() ? 0.0 : dados.FieldByName(coluna).AsFloat(); };

    // 2
    const std::string codTranspt = plat::Trim(Campo(cab, "CODTRANSPT"));
    if (!codTranspt.empty()) {
        Query t(conexao);
        t.SetSQL("SELECT * FROM TRANSPT WHERE CODTRANSPT = :PCODTRANSPT");
        t.ParamByName("PCODTRANSPT").AsString(codTranspt);
        t.Open();
        // Unlike valor, this reader does not trim, so its callers trim where blanks matter.
        auto tv = [&](const char* coluna) { return t.Eof() ? std::string() : Campo(t, coluna); };
        std::string endereco;
        Junta(endereco, tv("ENDERECO"));
        Junta(endereco, tv("NUMERO"));
        Junta(endereco, tv("BAIRRO"));
        TNoNFe* transporta = CriarElemento(doc, "transporta");
        const std::string documento = RetornaNumeros(tv("CGCCPF"));
        // The digit count chooses the tag. More than 11 digits cannot be a CPF, so a 13-digit
        // value is written as a CNPJ filled to 14 places.
        if (documento.size() > 11)
            Add(doc, transporta, "CNPJ", TFuncoes::strZero(documento, 14));
        else
            Add(doc, transporta, "CPF", TFuncoes::strZero(documento, 11));
        Add(doc, transporta, "xNome", tv("NOME"));
        // A registration keeps its digits only; "ISENTO" stays as written.
        const std::string ie = plat::Trim(tv("INSCEST"));
        if (!ie.empty()) Add(doc, transporta, "IE", RetornaNumeros(ie).empty() ? ie : RetornaNumeros(ie));
        // The schema allows 60 characters here, and substr accepts shorter texts as they are. The
        // cut comes after joining, so a long street can push out the district.
        Add(doc, transporta, "xEnder", endereco.substr(0, 60));
        Add(doc, transporta, "xMun", RetornaNomeCidade(conexao, tv("CODCIDADE")));
        Add(doc, transporta, "UF", plat::Trim(tv("ESTADO")));
        AdicionarNo(transp, transporta);
        // Vehicle
        if (GeraVeiculoTransporte(conexao, cab)) {
            // The plate typed on the note wins; the carrier's registered plate is looked at only
            // when the note has none.
            const std::string placaNota = valor("PLACA"), placaTransp = plat::Trim(tv("PLACA"));
            TNoNFe* veiculo = nullptr;
            if (!placaNota.empty()) {
                veiculo = CriarElemento(doc, "veicTransp");
                Add(doc, veiculo, "placa", placaNota);
                const std::string ufPlaca = valor("UFPLACA");
                // Without a state for the plate, the carrier's state is used.
                Add(doc, veiculo, "UF", ufPlaca.empty() ? plat::Trim(tv("ESTADO")) : ufPlaca);
                Add(doc, veiculo, "RNTC", valor("RNTC"));
            } else if (!placaTransp.empty()) {
                const std::string uf = RetornaUFVeiculo(conexao, placaTransp);
                std::string rntc;
                // The carrier's plate has to be a known vehicle with a state and a registration.
                // If either is missing, veiculo stays null and no partial group is written,
                // whereas a plate on the note is written without this check.
                if (!uf.empty()) rntc = plat::Trim(RetornaRNTCVeiculo(conexao, placaTransp));
                if (!rntc.empty()) {
                    veiculo = CriarElemento(doc, "veicTransp");
                    Add(doc, veiculo, "placa", placaTransp);
                    Add(doc, veiculo, "UF", uf);
                    Add(doc, veiculo, "RNTC", rntc);
                }
            }
            if (veiculo) AdicionarNo(transp, veiculo);
        }
    }

    // 3
    const double qtd = numero("QTDVOLUMES"), pesoL = numero("PESOLIQ"), pesoB = numero("PESOBRUTO");
    const std::string especie = valor("ESPECIE"), marca = valor("MARCAVOLUME"), numeracao = valor("NUMERACAOVOLUME"),
                      lacre = valor("NUMEROLACRE");
    // The group is dropped only if every field is blank or not positive; a single filled field,
    // such as a seal number, is enough to create it.
    if (!(qtd > 0) && especie.empty() && marca.empty() && numeracao.empty() && !(pesoL > 0) && !(pesoB > 0) &&
        lacre.empty())
        return;
    TNoNFe* vol = CriarElemento(doc, "vol");
    // The quantity is cut to a whole number: 2.7 gives "2". A quantity of 0.5 opens the group but
    // writes no qVol, because the cut value is 0.
    if (static_cast<long long>(qtd) > 0) Add(doc, vol, "qVol", std::to_string(static_cast<long long>(qtd)));
    if (!especie.empty()) Add(doc, vol, "esp", especie);
    if (!marca.empty()) Add(doc, vol, "marca", marca);
    if (!numeracao.empty()) Add(doc, vol, "nVol", numeracao);
    if (pesoL > 0) Add(doc, vol, "pesoL", FormataDecimal(3, pesoL));
    if (pesoB > 0) Add(doc, vol, "pesoB", FormataDecimal(3, pesoB));
    AdicionarNo(transp, vol);
    if (!lacre.empty()) {
        // Seals belong inside the volume, not beside it, and go in after the weights.
        TNoNFe* lacres = CriarElemento(doc, "lacres");
        Add(doc, lacres, "nLacre", lacre);
        AdicionarNo(vol, lacres);
    }
}
