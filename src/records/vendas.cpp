/*
 * Publishes the customer, customer complement and salesperson columns to the generic record code,
 * and defines the special members that the header cannot. The linked objects, such as cities,
 * states and branch, are not published, so filling a row leaves them untouched.
 */
#include "records/vendas.h"

#include "records/filiais.h"

MV_PUBLISHED(TCompclie,
    MV_PROP(Codcliente),
    MV_PROP(Refcomerciais),
    MV_PROP(Refbancarias),
    MV_PROP(Usuario),
    MV_PROP(Data_lib),
    MV_PROP(Endereconfe),
    MV_PROP(Numeronfe),
    MV_PROP(Complementonfe),
    MV_PROP(Importadoportoseguro),
    MV_PROP(Bairronfe),
    MV_PROP(Estadonfe),
    MV_PROP(Codcidadenfe),
    MV_PROP(Cepnfe))

MV_PUBLISHED(TCliente,
    MV_PROP(Codcliente),
    MV_PROP(Cgccpf),
    MV_PROP(Pessoa_fj),
    MV_PROP(IdClienteJava),
    MV_PROP(Nome),
    MV_PROP(Nomefantasia),
    MV_PROP(Endereco),
    MV_PROP(Bairro),
    MV_PROP(Codcidade),
    MV_PROP(Estado),
    MV_PROP(Cep),
    MV_PROP(Enderecoent),
    MV_PROP(Bairroent),
    MV_PROP(Codcidadeent),
    MV_PROP(Estadoent),
    MV_PROP(Cepent),
    MV_PROP(Estadocob),
    MV_PROP(Codcidadecob),
    MV_PROP(Fone),
    MV_PROP(Email),
    MV_PROP(Inscest),
    MV_PROP(Dt_nascimento),
    MV_PROP(Prefixcelular),
    MV_PROP(Celular),
    MV_PROP(Dt_valcad),
    MV_PROP(Ativo),
    MV_PROP(Version),
    MV_PROP(Limitecredito),
    MV_PROP(Clibloqueado),
    MV_PROP(Codpais),
    MV_PROP(Sincronizado),
    MV_PROP(GravadoPeloECF))

MV_PUBLISHED(TVendedor,
    MV_PROP(Codvendedor),
    MV_PROP(Nome),
    MV_PROP(Ativo),
    MV_PROP(CodEmpresa),
    MV_PROP(Codbarrasvend),
    MV_PROP(Cod_vendedor_java),
    MV_PROP(Version))

TCliente::TCliente() = default;
// Kept out of the header, where TEstados is only forward-declared: deleting the state objects
// requires its complete type.
TCliente::~TCliente() = default;
TVendedor::TVendedor() = default;
// The same holds for TFiliais, whose definition comes from the include above.
TVendedor::~TVendedor() = default;
