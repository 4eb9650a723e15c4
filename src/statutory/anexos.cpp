/*
 * Builds the export records in a state ready to be filled. Creating a TAnexoVI creates its TR01,
 * which at once gathers the branch, developer, version and MD5 data, so a failure there stops the
 * whole object from being built. The other containers start as empty objects, and the data module
 * adds the rows later.
 */
#include "statutory/anexos.h"

#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/os/paths.h"
#include "pos-model/codigos.h"
#include "pos-model/paramsecf.h"
#include "posdata-interface/dmpdvfisc.h"
#include "general/funcoesmirvano.h"
#include "pos-model/filial.h"

namespace estatutario {

// Does not return: index 7 raises "List index out of bounds (7)".
void ErroIndice(int indice) {
    throw plat::EListError("List index out of bounds (" + plat::IntToStr(indice) + ")");
}

} // namespace estatutario

// Publishes the fields that can be reached by property name. All seven of this record are listed,
// but only four of TDetalheMeioPagamento's, so a new sort key there must be added to its list
// first.
MV_PUBLISHED(TDetalheReducaoZ,
    MV_PROP(NumeroUsuario),
    MV_PROP(CRZ),
    MV_PROP(TotalizadorParcial),
    MV_PROP(ValorAcumulado),
    MV_PROP(DataMovimento),
    MV_PROP(Sequencia),
    MV_PROP(Codigooperador))

MV_PUBLISHED(TDetalheMeioPagamento,
    MV_PROP(NumeroSerie),
    MV_PROP(NumeroUsuario),
    MV_PROP(CCF),
    MV_PROP(COO))

TDadosSoftwareHouse::TDadosSoftwareHouse() {
    // The file name's spelling is the one installations have always shipped.
    const std::string arquivo = plat::BesideExe("DadosSotwareHouse.Ini");
    plat::TIniFile ini(arquivo);
    // A missing key yields an empty string, which still passes through the decoding.
    auto le = [&](const char* chave) {
        return DecodificaValorArmazenado(ini.ReadString("SOFTWAREHOUSE", chave, ""));
    };
    RazaoSocial = le("RAZAOSOCIAL");
    CNPJ = le("CNPJ");
    InscricaoEstadual = le("INSCRICAOESTADUAL");
    InscricaoMunicipal = le("INSCRICAOMUNICIPAL");
    NomeAplicativo = le("NOMEAPLICATIVO");
}

TR01::TR01() {
    // Without a data module or a branch, both user fields stay empty and construction goes on.
    if (TDmPdvFisc* dm = DmPdvFisc()) {
        if (std::unique_ptr<TFilial> filial = dm->BuscaFilial()) {
            CNPJUsuario = filial->Cnpj;
            IEUsuario = filial->InscEstadual;
        }
    }
    const TDadosSoftwareHouse softwareHouse;
    CNPJDesenvolvedora = softwareHouse.CNPJ;
    IEDesenvolvedora = softwareHouse.InscricaoEstadual;
    IMDesenvolvedora = softwareHouse.InscricaoMunicipal;
    RazaoSocialDesenvolvedora = softwareHouse.RazaoSocial;
    NomePAF = softwareHouse.NomeAplicativo;
    if (const TParamsEcf* params = ParamsEcf()) VersaoPAF = params->Versao;
    const TFuncoesMirvano funcoes;
    // The name is appended with no separator, so the folder must already end in one.
    MD5PAF = funcoes.MD5Arquivo(funcoes.PastaArquivosFiscais() + "ArqEleAnexoX.txt");
    VersaoER = "0202";
}

TAnexoVI::TAnexoVI()
    : R01(std::make_unique<TR01>()),
      R02(std::make_unique<TR02>()),
      R03(std::make_unique<TR03>()),
      R04(std::make_unique<TR04>()),
      R05(std::make_unique<TR05>()),
      R06(std::make_unique<TR06>()),
      R07(std::make_unique<TR07>()) {}

TAnexoVI::~TAnexoVI() = default;

// C9's TotalRegistros starts at 0 and does not follow C2; whoever fills the list sets it.
TAnexoIX::TAnexoIX()
    : C1(std::make_unique<TRegistroC01>()),
      C2(std::make_unique<TListaRegistroC02>()),
      C9(std::make_unique<TRegistroC09>()) {}

TAnexoIX::~TAnexoIX() = default;

TRelGerencData::TRelGerencData()
    : Descricao(std::make_unique<TDesc>()), Quantidade(std::make_unique<TQuant>()), Valor(std::make_unique<TValor>()) {
    // Overrides the default in TDesc, so changing only that default has no effect here.
    Descricao->TamanhoMaximo = 500;
}

TRelGerencData::~TRelGerencData() = default;
