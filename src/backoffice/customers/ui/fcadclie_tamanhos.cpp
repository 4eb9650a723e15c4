// What each text field of the customer screen takes: no more characters than its column holds (a
// text the base would cut is refused while it is typed), and the names, addresses and codes in
// capitals as the rest of the base keeps them, so the searches, which compare in capitals, find a
// customer however the clerk typed it.
#include <QLineEdit>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/db.h"
#include "platform/qt/edits.h"
#include "platform/text/text.h"
#include "backoffice/customers/ui/fcadclie.h"

void TFCadClie::LimitaCampos() {
    // Of a card the screen keeps four digits and the due day, never the whole number: these
    // take no more whatever the column holds (only this screen writes them).
    for (QLineEdit* e : {CartaoCredito1, CartaoCredito2}) e->setMaxLength(DigitosCartao);
    for (QLineEdit* e : {VencCartao1, VencCartao2}) e->setMaxLength(2);
    for (QLineEdit* e : {Nome, NomeFantasia}) plat::qt::Maiusculas(e);
    // The address groups (the postcodes take digits only) and the codes of the coded lookups whose
    // registries keep them in capitals: what is typed goes in as capitals, what is stored shows as
    // it is.
    for (QLineEdit* e : {Endereco, edtNumero, edtComplemento, Bairro, Estado, CodCidade, EnderecoCob, edtNumeroCob,
                         edtComplementoCob, BairroCob, EstadoCob, CodCidadeCob, EnderecoEnt, edtNumeroEnt,
                         edtComplementoEnt, BairroEnt, EstadoEnt, CodCidadeEnt, EnderecoNfe, NumeroNfe, ComplementoNfe,
                         edtBairroNfe, edtEstadoNfe, edtCodCidadeNfe, EnderecoPR, BairroPR, EstadoPR, CodCidadePR,
                         NomeProp, EstadoProp, CodCidadeProp, CodClasCli, CodSegmento, CodTranspt, CodVendend1,
                         CodVendend2Diveva, CodPrazo, CtCtBred, CodOpCel, CodTipoPes})
        plat::qt::Maiusculas(e);

    // The code fields: each takes the width its registry numbers codes with, and its check completes
    // a code to that same width (cadclie::CodigoCompleto); below, no wider than the customer's
    // column or the registry's key holds, so a width the base narrows narrows the check with it.
    struct Codigo {
        QLineEdit* campo;
        int largura;
        const char* tabela;  // the registry
        const char* chave;
    };
    const std::vector<Codigo> codigos = {
        {CodCliente, 8, "CLIENTE", "CODCLIENTE"},
        {CodClasCli, 3, "CLASCLI", "CODCLASCLI"},
        {CodSegmento, 3, "CADSEGM", "CODSEGMENTO"},
        {CodTranspt, 4, "TRANSPT", "CODTRANSPT"},
        {CodVendend1, 4, "VENDEND", "CODVENDEDOR"},
        {CodVendend2Diveva, 4, "VENDEND", "CODVENDEDOR"},
        {CodPrazo, 3, "CONDPAG", "CODPRAZO"},
        {CodRota, 5, "ROTAS", "CODROTA"},
        {CodOpCel, 3, "OPERADORASCEL", "CODOPCEL"},
        {CodTVenda, 4, "TIPOVENDA", "CODTVENDA"},
        {CodPais, 4, "PAISES", "CODPAIS"},
        {CodFornec, 6, "FORNECE", "CODFORNEC"},
        {edtTPOPadraoPrevenda, 3, "CDOPERC", "CODOPER"},
        {CodCidade, 5, "CIDADES", "CODCIDADE"},
        {CodCidadeCob, 5, "CIDADES", "CODCIDADE"},
        {CodCidadeEnt, 5, "CIDADES", "CODCIDADE"},
        {edtCodCidadeNfe, 5, "CIDADES", "CODCIDADE"},
        {CodCidadePR, 5, "CIDADES", "CODCIDADE"},
        {CodCidadeProp, 5, "CIDADES", "CODCIDADE"},
        {LongeCodFabric, 5, "CADFABR", "CODFABRIC"},
        {PertoCodFabric, 5, "CADFABR", "CODFABRIC"},
    };
    for (const Codigo& c : codigos) c.campo->setMaxLength(c.largura);

    const std::vector<std::pair<QLineEdit*, const char*>> cliente = {
        {CodCliente, "CODCLIENTE"}, {Nome, "NOME"}, {NomeFantasia, "NOMEFANTASIA"}, {Endereco, "ENDERECO"},
        {edtNumero, "NUMERO"}, {edtComplemento, "COMPLEMENTO"}, {Bairro, "BAIRRO"}, {Estado, "ESTADO"},
        {CodCidade, "CODCIDADE"}, {Fone, "FONE"}, {CodOpCel, "CODOPCEL"}, {PrefixCelular, "PREFIXCELULAR"},
        {Celular, "CELULAR"}, {Contato, "CONTATO"}, {CodTipoPes, "PESSOA_FJ"}, {InscEst, "INSCEST"},
        {InscMun, "INSCMUNICIPAL"}, {DocEstrangeiro, "DOCUMENTOESTRANGEIRO"}, {TipoCliente, "TIPOCLIENTE"},
        {EMail, "EMAIL"}, {CodPais, "CODPAIS"}, {CodClasCli, "CODCLASCLI"}, {CodSegmento, "CODSEGMENTO"},
        {CodTranspt, "CODTRANSPT"}, {CodVendend1, "CODVENDEND1"}, {CodVendend2Diveva, "CODVENDEND2DIVEVA"},
        {edtSUFRAMA, "INSCRICAOSUFRAMA"}, {CodPrazo, "CODPRAZO"}, {CodTVenda, "CODTVENDA"}, {CodRota, "CODROTA"},
        {CodFornec, "CODFORNEC"}, {HomePage, "HOMEPAGE"}, {edtTPOPadraoPrevenda, "TPOPADRAOPREVENDA"},
        {CtCtBred, "CTCTBRED"}, {EnderecoCob, "ENDERECOCOB"}, {edtNumeroCob, "NUMEROCOB"},
        {edtComplementoCob, "COMPLEMENTOCOB"}, {BairroCob, "BAIRROCOB"}, {EstadoCob, "ESTADOCOB"},
        {CodCidadeCob, "CODCIDADECOB"}, {CepCob, "CEPCOB"}, {EnderecoEnt, "ENDERECOENT"}, {edtNumeroEnt, "NUMEROENT"},
        {edtComplementoEnt, "COMPLEMENTOENT"}, {BairroEnt, "BAIRROENT"}, {EstadoEnt, "ESTADOENT"},
        {CodCidadeEnt, "CODCIDADEENT"}, {CepEnt, "CEPENT"}, {CartaoCredito1, "CARTAO1"}, {Bandeira1, "BANDEIRA1"},
        {VencCartao1, "VENCIMENTO1"}, {CartaoCredito2, "CARTAO2"}, {Bandeira2, "BANDEIRA2"},
        {VencCartao2, "VENCIMENTO2"}, {EnderecoPR, "ENDERECOPR"}, {BairroPR, "BAIRROPR"}, {EstadoPR, "ESTADOPR"},
        {CodCidadePR, "CODCIDADEPR"}, {CEPPR, "CEPPR"}, {NomeProp, "NOMEPROP"}, {EstadoProp, "ESTADOPROP"},
        {CodCidadeProp, "CODCIDADEPROP"}};
    const std::vector<std::pair<QLineEdit*, const char*>> complemento = {
        {EnderecoNfe, "ENDERECONFE"}, {NumeroNfe, "NUMERONFE"}, {ComplementoNfe, "COMPLEMENTONFE"},
        {edtBairroNfe, "BAIRRONFE"}, {edtEstadoNfe, "ESTADONFE"}, {edtCodCidadeNfe, "CODCIDADENFE"},
        {edtCepNfe, "CEPNFE"}};
    const std::vector<std::pair<QLineEdit*, const char*>> oftalmologico = {
        {LongeCodFabric, "LONGELENTESFABRIC"}, {PertoCodFabric, "PERTOLENTESFABRIC"}};

    // The sizes as this base has them (older bases have narrower or missing columns).
    std::map<std::string, std::map<std::string, int>> tamanhos;
    try {
        plat::db::Query q(con_);
        q.SetSQL("SELECT TRIM(RF.RDB$RELATION_NAME), TRIM(RF.RDB$FIELD_NAME), "
                 "COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH) FROM RDB$RELATION_FIELDS RF "
                 "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                 "WHERE RF.RDB$RELATION_NAME IN ('CLIENTE', 'COMPCLIE', 'CLIENTEOFTALMOLOGICO', 'CLASCLI', "
                 "'CADSEGM', 'TRANSPT', 'VENDEND', 'CONDPAG', 'ROTAS', 'OPERADORASCEL', 'TIPOVENDA', 'PAISES', "
                 "'FORNECE', 'CDOPERC', 'CIDADES', 'CADFABR') AND F.RDB$FIELD_TYPE IN (14, 37)");
        for (q.Open(); !q.Eof(); q.Next())
            tamanhos[q.Fields(0).AsString()][q.Fields(1).AsString()] = static_cast<int>(q.Fields(2).AsInteger());
    } catch (const std::exception&) {
        return;  // no catalogue to read: the fields keep their limits
    }
    auto limita = [&tamanhos](const char* tabela, const std::vector<std::pair<QLineEdit*, const char*>>& campos) {
        const auto& t = tamanhos[tabela];
        for (const auto& [campo, coluna] : campos) {
            auto it = t.find(coluna);
            if (it != t.end() && it->second > 0 && it->second < campo->maxLength()) campo->setMaxLength(it->second);
        }
    };
    limita("CLIENTE", cliente);
    limita("COMPCLIE", complemento);
    limita("CLIENTEOFTALMOLOGICO", oftalmologico);
    for (const Codigo& c : codigos) limita(c.tabela, {{c.campo, c.chave}});
    for (int i = 0; i < 10; ++i) {
        auto it = tamanhos["CLIENTE"].find("CAMPOLIVRE" + std::to_string(i + 1));
        if (it != tamanhos["CLIENTE"].end() && it->second > 0) EdCampoLivre[i]->setMaxLength(it->second);
    }
}
