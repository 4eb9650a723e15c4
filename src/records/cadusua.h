/*
 * Carries one user's data, limits and permissions as public fields, with no logic beyond a getter
 * and a setter for Usuario. The settings are a mix of texts, integers and booleans, so a test has
 * to follow the type of the field it reads. A new record is mostly empty, zero or false, but a few
 * settings start switched on. The audit code takes Usuario from the logged-in user's record to
 * sign its rows.
 */
#pragma once
// The user record: one published property per CADUSUA column.
#include <string>

#include "platform/datetime/datetime.h"
#include "platform/rtti/rtti.h"

class TCadusua : public plat::TPersistent {
    MV_CLASS(TCadusua, plat::TPersistent)
public:
    std::string Usuario;
    std::string Senha;
    std::string Nome;
    std::string Lotacao;
    std::string Cargo;
    std::string Re;
    std::string Ramal;
    std::string Departamento;
    std::string Impressora;
    std::string Alfa;
    std::string Equipamento;
    std::string Podemexerdata;
    std::string Codvendedor;
    std::string Codempresa;
    std::string Codcomprador;
    std::string Autorizaoc;
    std::string Autorizasolic;
    std::string Autorizadireta;
    std::string Alteraprecoorc;
    // The numeric fields have no unset state: a 0 may be a stored value or just the initial one.
    double Percdescmax = 0;
    double Percdescmaxcart = 0;
    int Prazomediomax = 0;
    std::string Gerente;
    std::string Tipospedidocancela;
    std::string Codopercautorizados;
    std::string Usuariosdescliq;
    std::string Liberatroca;
    std::string Autorizalimcli;
    double Percmaxdescliq = 0;
    std::string Podebaixarcheque;
    std::string Podeestornarcheque;
    std::string Podealterarnumerodovoid;
    int Tempoocioso = 0;
    std::string Precosaalterar;
    std::string Codperfilce;
    std::string Tpvendaautorizados;
    std::string Ativo;
    std::string Acessasomatoria;
    std::string Alteraprecolaudoassis;
    std::string Alteradescprodorc;
    std::string Digital1;
    std::string Digital2;
    std::string Digital3;
    std::string Imprimevendaaprazo;
    std::string Tpvendaautorizadosorc;
    int Aprovaconferenciaoc = 0;
    std::string Naoalteraouexclui;
    std::string Exibetelaboasvindas;
    std::string Ordenamenu;
    TDateTime Version;
    int Habilitaprecodecustoordprod = 0;
    int Cancelafaturamentoaposprazo = 0;
    int IdUsuarioJava = 0;
    int Nivelpermissaopesquisa = 0;
    double Percmaxdesccheckout = 0;
    bool Excluiritemdav = false;
    bool Faturardav = false;
    bool Gravardav = false;
    bool Pesqclientecpfcnpj = false;
    int Alteraprecocustovendamanual = 0;
    bool Alteratpoimpostosprevenda = false;
    bool Baixanegativacaocliente = false;
    bool Consultaclienteporcpfcnpj = false;
    int Liberanfdevolucaocomdiferenca = 0;
    // Starts at 1, unlike the integers around it, so a record that was never filled reads 1 here.
    int ImprimeRelOutrasFiliais = 1;
    bool EstornaPagtoDigital = false;
    int Baixa_Credito_Fornecedor = 0;
    int Estorna_Credito_Fornecedor = 0;
    int AlteraTipoDocReceberPrevenda = 0;
    bool InformaTaxaJurosPrevenda = true;
    bool AcessarRentabilidadePreVenda = false;
    // Starts true, as does the next field, so both stay on until a false is written to them.
    bool ConsultaPedidosFaturados = true;
    bool ConsultaPedidosNaoFaturados = true;
    std::string TpLancBancario;
    int Alerta_Devolucao_Entrega = 0;
    bool ExibeStatusBackupNow = false;
    bool Agendaenvioxml = false;
    bool Disparaenvioxml = false;
    int Alteraoperacaoprevenda = 0;
    int PermissaoListaClientes = 0;

    // Returns a copy that outlives the record. The field is public as well, so a check added to
    // SetUsuario would not catch direct writes.
    std::string GetUsuario() const { return Usuario; }
    void SetUsuario(const std::string& usuario) { Usuario = usuario; }
};
