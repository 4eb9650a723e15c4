/*
 * Describes the credit record's controls as one constant table and answers look-ups in it.
 * Campos() builds the table on its first call, one row per control, holding the control's name,
 * the database column, the kind of control, the step page and the stored codes. Campo() and
 * CampoDaColuna() scan those same rows, by control name and by column, and hand back pointers into
 * the table, so callers share one copy. Telefones() is a separate hand-kept list of names that has
 * to agree with the phone rows of the table.
 */
#include "backoffice/customer-satellites/ficha/ui/ficha_campos.h"

namespace ficha {

namespace {
const std::vector<const char*> kSimNao;
// CNPJ mask for the two employer rows, CNPJEMP and CNPJEMPCON. The doubled backslashes are C++
// escaping: the mask text itself holds one backslash before each dot, slash and hyphen. It has
// fourteen digit positions, and with the punctuation the shown number takes 18 characters, the
// same length CGCCPFCLI is given in the table. The header's kMascaraCnpj has the same text, so a
// change to one needs the same change in the other.
const char* const kCnpj = "!99\\.999\\.999\\/9999\\-99;0";
// Mask for the CPF of the spouse (CPFCON) and of the joint debtor (CPFDEV), with eleven digit
// positions. The customer's own document does not use it: CGCCPFCLI holds either a CPF or a CNPJ,
// so no single mask fits that row.
const char* const kCpf = "999\\-999\\-999\\-99;0;_";
// Short form of the upper-case filter, to keep the rows readable. The filters are separate bits
// and are joined with OR: UP | kLetras is 1 | 8 = 9, UP | kBanco is 1 | 16 = 17. A new filter
// therefore needs the next free power of two, 32, or it would switch on filters that already
// exist.
constexpr unsigned UP = kMaiusculas;
} // namespace

// Rows are aggregate-initialised, so the values go by position in the order TCampo declares them;
// a member added to the struct anywhere but at its end shifts every row. The mascara position has
// two uses: for a Mascara or MesAno row it is the edit mask, for a Cidade row it is the name of
// the control that holds the state. CODCIDADERESCLI names UFRESCLI there, CodCidadeEmp names UFEMP
// and CODCIDADEDEV names UFRESDEV, so renaming one of those state controls means changing its city
// row too.
const std::vector<TCampo>& Campos() {
    // In list and choice rows itens and codigos run in parallel: the entry at a position is stored
    // as the code at that position, so both lists must keep the same length and order. "(C)
    // CASADO" is second in EstadoCivilCli and is stored as "C", also second. Codes have meaning
    // only inside their own row: "1" is the driving licence in DOCUMENTOCLI but the identity card
    // in TIPODOCUMENTODEV. Reordering the captions without the codes would change what records
    // already stored mean.
    static const std::vector<TCampo> campos = {
        // "Dados Pessoais - Cliente"
        {"CodCliente", "CODCLIENTE", Tipo::Texto, kCliente, "Código", 8, kNenhum, "", {}, {}},
        {"NomeCli", "NOMECLI", Tipo::Texto, kCliente, "Nome", 60, UP, "", {}, {}},
        {"CGCCPFCLI", "CGCCPFCLI", Tipo::Mascara, kCliente, "CPF/CNPJ", 18, UP, "", {}, {}},
        {"Dt_Nascimento", "DATANASCIMENTOCLI", Tipo::Data, kCliente, "Nascimento", 0, kNenhum, "", {}, {}},
        {"DOCUMENTOCLI", "DOCUMENTOCLI", Tipo::Lista, kCliente, "Documento", 0, kNenhum, "",
         {"(H) CARTEIRA DE HABILITAÇÃO", "(I ) CARTEIRA DE IDENTIDADE", "(C) CARTEIRA PROFISSIONAL", "(P) PASSAPORTE",
          "(R) REGISTRO CONSELHO CLASSE", "(E) REGISTRO DE ESTRANGEIRO"},
         {"1", "2", "3", "4", "5", "6"}},
        {"RgCli", "RGCLI", Tipo::Texto, kCliente, "Número do doc", 20, UP, "", {}, {}},
        {"ORGAOEMISSORCLI", "ORGAOEMISSORCLI", Tipo::Texto, kCliente, "Órgão emissor", 10, UP | kLetras, "", {}, {}},
        {"UFCLI", "UFCLI", Tipo::Texto, kCliente, "UF", 2, UP | kLetras, "", {}, {}},
        {"DtExpDocCli", "DTEXPDOCCLI", Tipo::Data, kCliente, "Expedição", 0, kNenhum, "", {}, {}},
        {"EstadoCivilCli", "ESTADOCIVILCLI", Tipo::Lista, kCliente, "Estado civil", 0, kNenhum, "",
         {"(S) SOLTEIRO", "(C) CASADO", "(V) VIÚVO", "(D) DISQUITADO", "(O) OUTROS"}, {"S", "C", "V", "D", "O"}},
        {"NOMEMAECLI", "NOMEMAECLI", Tipo::Texto, kCliente, "Mãe", 60, UP, "", {}, {}},
        {"NOMEPAICLI", "NOMEPAICLI", Tipo::Texto, kCliente, "Pai", 60, UP, "", {}, {}},
        {"Naturalidade", "NATURALIDADE", Tipo::Texto, kCliente, "Naturalidade", 40, UP, "", {}, {}},
        // "Dados Residenciais - Cliente"
        {"ENDERECORESCLI", "ENDERECORESCLI", Tipo::Texto, kCliente, "Endereço", 59, UP, "", {}, {}},
        {"edtNumeroResCli", "NUMERORESCLI", Tipo::Texto, kCliente, "Número", 5, kNenhum, "", {}, {}},
        {"BAIRRORESCLI", "BAIRRORESCLI", Tipo::Texto, kCliente, "Bairro", 40, UP, "", {}, {}},
        {"UFRESCLI", "UFRESCLI", Tipo::Texto, kCliente, "UF", 2, UP | kLetras, "", {}, {}},
        {"CODCIDADERESCLI", "CODCIDADERESCLI", Tipo::Cidade, kCliente, "Cidade", 0, kNenhum, "UFRESCLI", {}, {}},
        {"CEPRESCLI", "CEPRESCLI", Tipo::Texto, kCliente, "Cep", 8, kDigitos, "", {}, {}},
        {"ANORESCLI", "ANORESCLI", Tipo::Texto, kCliente, "Anos", 2, kDigitos, "", {}, {}},
        {"MESRESCLI", "MESRESCLI", Tipo::Texto, kCliente, "Meses", 2, kDigitos, "", {}, {}},
        {"TipoResCli", "TIPORESIDENCIARESCLI", Tipo::Escolha, kCliente, "Tipo de Residência", 0, kNenhum, "",
         {"Própria", "Alugada"}, {"P", "A"}},
        {"TIPOTELCLI", "TIPOTELCLI", Tipo::Escolha, kCliente, " Tipo de telefone ", 0, kNenhum, "",
         {"Comercial", "Residencial", "Recado"}, {"1", "2", "3"}},
        {"TELEFONECLI", "TELEFONECLI", Tipo::Fone, kCliente, "Telefone", 14, kNenhum, "", {}, {}},
        {"CELULARCLI", "CELULARCLI", Tipo::Fone, kCliente, "Celular", 14, kNenhum, "", {}, {}},
        {"EMAILCLI", "EMAILCLI", Tipo::Texto, kCliente, "E-mail", 100, kMinusculas, "", {}, {}},
        // "Dados Profissionais"
        {"NOMEEMP", "NOMEEMP", Tipo::Texto, kCliente, "Empresa", 60, UP, "", {}, {}},
        {"CNPJEMP", "CNPJEMP", Tipo::Mascara, kCliente, "CNPJ", 0, kDigitos, kCnpj, {}, {}},
        {"ENDERECOEMP", "ENDERECOEMP", Tipo::Texto, kCliente, "Endereço", 60, UP, "", {}, {}},
        {"BAIRROEMP", "BAIRROEMP", Tipo::Texto, kCliente, "Bairro", 40, UP, "", {}, {}},
        {"CEPEMP", "CEPEMP", Tipo::Texto, kCliente, "Cep", 8, kDigitos, "", {}, {}},
        {"UFEMP", "UFEMP", Tipo::Texto, kCliente, "UF", 2, UP | kLetras, "", {}, {}},
        {"CodCidadeEmp", "CODCIDADEEMP", Tipo::Cidade, kCliente, "Cidade", 0, kNenhum, "UFEMP", {}, {}},
        {"TELEFONEEMP", "TELEFONEEMP", Tipo::Fone, kCliente, "Fone", 14, kNenhum, "", {}, {}},
        {"RAMALEMP", "RAMALEMP", Tipo::Texto, kCliente, "Ramal", 10, kDigitos, "", {}, {}},
        {"CARGOFUNCAOCLI", "CARGOFUNCAOCLI", Tipo::Texto, kCliente, "Cargo\\Função", 40, UP, "", {}, {}},
        {"DataAdmissao", "DATAADMISSAOCLI", Tipo::MesAno, kCliente, "Admissão", 0, kNenhum, "!99/9999;1;_", {}, {}},
        {"RENDACLI", "RENDACLI", Tipo::Valor, kCliente, "Renda Mensal", 0, kNenhum, "", {}, {}},
        {"OUTRASRENDASCLI", "OUTRASRENDASCLI", Tipo::Valor, kCliente, "Outras rendas", 0, kNenhum, "", {}, {}},
        {"TIPOSERVICOCLI", "TIPOSERVICOCLI", Tipo::Escolha, kCliente, "Serviço", 0, kNenhum, "", {"Pública", "Privada"},
         {"P", "R"}},
        // "Referência pessoal - Cliente", "Referência bancária - Cliente", "Referência comercial"
        {"NOMEREF1", "NOMEREF1", Tipo::Texto, kReferencias, "Nome completo", 60, UP, "", {}, {}},
        {"TELEFONEREF1", "TELEFONEREF1", Tipo::Fone, kReferencias, "Telefone", 14, kDigitos, "", {}, {}},
        {"NOMEREF2", "NOMEREF2", Tipo::Texto, kReferencias, "Nome completo", 60, UP, "", {}, {}},
        {"TELEFONEREF2", "TELEFONEREF2", Tipo::Fone, kReferencias, "Telefone", 14, kDigitos, "", {}, {}},
        {"NUMBANCOCLI", "NUMBANCOCLI", Tipo::Texto, kReferencias, "Código do banco", 10, UP | kBanco, "", {}, {}},
        {"NOMEBANCOCLI", "NOMEBANCOCLI", Tipo::Texto, kReferencias, "Banco", 40, UP, "", {}, {}},
        {"CODAGENCIACLI", "CODAGENCIACLI", Tipo::Texto, kReferencias, "Agência", 10, UP | kBanco, "", {}, {}},
        {"CONTACLI", "CONTACLI", Tipo::Texto, kReferencias, "Conta", 20, UP | kBanco, "", {}, {}},
        {"TIPOCONTACLI", "TIPOCONTACLI", Tipo::Texto, kReferencias, "Tipo de conta", 20, UP, "", {}, {}},
        {"TELAGENCIACLI", "TELAGENCIACLI", Tipo::Fone, kReferencias, "Tel da agência", 15, kDigitos, "", {}, {}},
        {"TempoContaCli", "TEMPOCONTACLI", Tipo::MesAno, kReferencias, "Cliente desde", 0, kNenhum, "!99/9999;0;_", {},
         {}},
        {"RefComercial1", "REFCOMERCIAL1", Tipo::Texto, kReferencias, "Referência comercial", 80, UP, "", {}, {}},
        {"RefComercial2", "REFCOMERCIAL2", Tipo::Texto, kReferencias, "", 80, UP, "", {}, {}},
        {"RefComercial3", "REFCOMERCIAL3", Tipo::Texto, kReferencias, "", 80, UP, "", {}, {}},
        // "Dados Pessoais - Cônjuge", "Dados Profissionais - Cônjuge"
        {"NOMECON", "NOMECON", Tipo::Texto, kConjuge, "Nome", 60, UP, "", {}, {}},
        {"CPFCON", "CPFCON", Tipo::Mascara, kConjuge, "CPF", 0, kDigitos, kCpf, {}, {}},
        {"RGCON", "RGCON", Tipo::Texto, kConjuge, "RG", 20, UP, "", {}, {}},
        {"ORGAOEMISSORCON", "ORGAOEMISSORCON", Tipo::Texto, kConjuge, "Órgão emissor", 10, UP, "", {}, {}},
        {"DataNascimentoCon", "DATANASCIMENTOCON", Tipo::Data, kConjuge, "Nascimento", 0, kNenhum, "", {}, {}},
        {"DtExpRgCon", "DTEXPRGCON", Tipo::Data, kConjuge, "Dt. Exp. Rg", 0, kNenhum, "", {}, {}},
        {"UFCON", "UFCON", Tipo::Uf, kConjuge, "UF", 0, kNenhum, "", {}, {}},
        {"NOMEEMPCON", "NOMEEMPCON", Tipo::Texto, kConjuge, "Empresa", 60, UP, "", {}, {}},
        {"CNPJEMPCON", "CNPJEMPCON", Tipo::Mascara, kConjuge, "CNPJ", 0, kDigitos, kCnpj, {}, {}},
        {"CARGOFUNCAOCON", "CARGOFUNCAOCON", Tipo::Texto, kConjuge, "Cargo", 40, UP, "", {}, {}},
        {"TELEFONECON", "TELEFONECON", Tipo::Fone, kConjuge, "Telefone", 14, kDigitos, "", {}, {}},
        {"RAMALCON", "RAMALCON", Tipo::Texto, kConjuge, "Ramal", 10, kDigitos, "", {}, {}},
        {"RENDACON", "RENDACON", Tipo::Valor, kConjuge, "Renda", 0, kNenhum, "", {}, {}},
        {"TipoServicoCon", "TIPOSERVICOCON", Tipo::Escolha, kConjuge, "Serviço", 0, kNenhum, "", {"Publica", "Privada"},
         {"P", "R"}},
        // "Dados do Devedor Solidário", "Aposentadoria"
        {"NOMEDEV", "NOMEDEV", Tipo::Texto, kDevedor, "Nome", 60, UP, "", {}, {}},
        {"CPFDEV", "CPFDEV", Tipo::Mascara, kDevedor, "CPF", 0, kDigitos, kCpf, {}, {}},
        {"NOMEMAEDEV", "NOMEMAEDEV", Tipo::Texto, kDevedor, "Mãe", 60, UP, "", {}, {}},
        {"TIPODOCUMENTODEV", "TIPODOCUMENTODEV", Tipo::Escolha, kDevedor, "Tipo Doc", 0, kNenhum, "",
         {"Cart. de identidade", "Reg.de estrangeiro", "Passaporte", "Cart. profissional", "Cart.de habilitação",
          "Regi.conselho classe"},
         {"1", "2", "3", "4", "5", "6"}},
        {"DOCUMENTODEV", "DOCUMENTODEV", Tipo::Texto, kDevedor, "Número do doc", 20, kDigitos, "", {}, {}},
        {"ORGAOEMISSORDEV", "ORGAOEMISSORDEV", Tipo::Texto, kDevedor, "Órgão emissor", 10, UP | kLetras, "", {}, {}},
        {"UFDEV", "UFDEV", Tipo::Uf, kDevedor, "UF", 0, kNenhum, "", {}, {}},
        {"DtExpDocDev", "DTEXPDOCDEV", Tipo::Data, kDevedor, "Expedição", 0, kNenhum, "", {}, {}},
        {"DataNascDev", "DATANASCIMENTODEV", Tipo::Data, kDevedor, "Nascimento", 0, kNenhum, "", {}, {}},
        {"EstadoCivilDev", "ESTADOCIVILDEV", Tipo::Escolha, kDevedor, "Estado civil", 0, kNenhum, "",
         {"Solteiro", "Casado", "Viúvo", "Desquitado", "Outros"}, {"S", "C", "V", "D", "O"}},
        {"ENDERECORESDEV", "ENDERECORESDEV", Tipo::Texto, kDevedor, "Endereço", 60, UP, "", {}, {}},
        {"BAIRRORESDEV", "BAIRRORESDEV", Tipo::Texto, kDevedor, "Bairro", 40, UP, "", {}, {}},
        {"UFRESDEV", "UFRESDEV", Tipo::Texto, kDevedor, "UF", 2, UP | kLetras, "", {}, {}},
        {"CODCIDADEDEV", "CODCIDADEDEV", Tipo::Cidade, kDevedor, "Cidade", 0, kNenhum, "UFRESDEV", {}, {}},
        {"CEPRESDEV", "CEPRESDEV", Tipo::Texto, kDevedor, "Cep", 8, kDigitos, "", {}, {}},
        {"ANORESDEV", "ANORESDEV", Tipo::Texto, kDevedor, "Anos", 2, kDigitos, "", {}, {}},
        {"MESRESDEV", "MESRESDEV", Tipo::Texto, kDevedor, "Meses", 2, kDigitos, "", {}, {}},
        {"TIPORESIDENCIARESDEV", "TIPORESIDENCIARESDEV", Tipo::Escolha, kDevedor, "Tipo de residência", 0, kNenhum, "",
         {"Própria", "Alugada"}, {"P", "A"}},
        // "Recado" has no stored code: choosing it stores nothing.
        {"TIPOTELRESDEV", "TIPOTELRESDEV", Tipo::Escolha, kDevedor, " Tipo  ", 0, kNenhum, "",
         {"Comercial", "Residencial", "Recado"}, {"P", "A", ""}},
        {"TELEFONERESDEV", "TELEFONERESDEV", Tipo::Fone, kDevedor, "Telefone", 14, kDigitos, "", {}, {}},
        {"CELULARDEV", "CELULARDEV", Tipo::Fone, kDevedor, "Celular", 14, kDigitos, "", {}, {}},
        {"NumeroBeneficio", "NOBENEFICIO", Tipo::Texto, kDevedor, "Número Beneficio", 20, UP | kDigitos, "", {}, {}},
        {"bancobeneficio", "BANCOBENEFICIO", Tipo::Texto, kDevedor, "Banco", 40, UP, "", {}, {}},
        {"numerocartao", "NOCARTAO", Tipo::Texto, kDevedor, "Número Cartão", 20, UP | kDigitos, "", {}, {}},
        // "Referência Bancária" of the joint debtor
        {"NUMBANCODEV", "NUMBANCODEV", Tipo::Texto, kReferenciasDevedor, "Código do banco", 10, kNenhum, "", {}, {}},
        {"NOMEBANCODEV", "NOMEBANCODEV", Tipo::Texto, kReferenciasDevedor, "Banco", 40, kNenhum, "", {}, {}},
        {"CODAGENCIADEVCODAGENCIADEV", "CODAGENCIADEV", Tipo::Texto, kReferenciasDevedor, "Agência", 10, kDigitos, "",
         {}, {}},
        {"CONTADEV", "CONTADEV", Tipo::Texto, kReferenciasDevedor, "Conta", 20, kDigitos, "", {}, {}},
        {"TIPOCONTADEV", "TIPOCONTADEV", Tipo::Texto, kReferenciasDevedor, "Tipo de conta", 20, kNenhum, "", {}, {}},
        {"TELAGENCIADEV", "TELAGENCIADEV", Tipo::Texto, kReferenciasDevedor, "Tel da agência", 20, kNenhum, "", {}, {}},
        {"TempoContaDev", "TEMPOCONTADEV", Tipo::MesAno, kReferenciasDevedor, "Cliente desde", 0, kNenhum,
         "99/9999;0;_", {}, {}},
        // "Observação"
        {"Observacao", "OBSERVACAO", Tipo::Memo, kObservacao, "Observação", 0, kNenhum, "", {}, {}},
    };
    (void)kSimNao;
    // The static table is constant and lives until the program ends, so references to it and
    // pointers to its rows stay valid. They must be treated as shared, read-only data and not be
    // freed by the caller.
    return campos;
}

// Finds a row by control name with an exact, case-sensitive comparison, and gives null when there
// is none, so the result must be tested before use. Names and columns often differ in case alone:
// "NomeCli" is found here, while "NOMECLI" is that row's column and gives null. If two rows had
// the same name, the first would win.
const TCampo* Campo(const std::string& nome) {
    // The loop has to take the row by reference. With a copy, the address returned would be that
    // of a loop variable that is gone once the function returns.
    for (const auto& c : Campos())
        if (nome == c.nome) return &c;
    return nullptr;
}

// The reverse look-up, from a database column to its control, under the same rules as Campo():
// exact case, first match, null for a miss. "TIPORESIDENCIARESCLI" leads to the control
// TipoResCli, and "NUMERORESCLI" to edtNumeroResCli, so a control name cannot be worked out from
// its column.
const TCampo* CampoDaColuna(const std::string& coluna) {
    for (const auto& c : Campos())
        if (coluna == c.coluna) return &c;
    return nullptr;
}

// These are the rows whose kind is Tipo::Fone, listed by control name so that Campo() can resolve
// them. Nothing derives the list from the table: a phone row added, renamed or changed to another
// kind has to be changed here as well. TELAGENCIADEV is absent because its row is a plain text
// field, unlike TELAGENCIACLI.
const std::vector<const char*>& Telefones() {
    static const std::vector<const char*> t = {"TELEFONECLI", "CELULARCLI", "TELEFONEEMP", "TELAGENCIACLI", "TELEFONEREF1",
                                               "TELEFONEREF2", "TELEFONECON", "CELULARDEV", "TELEFONERESDEV"};
    return t;
}

} // namespace ficha
