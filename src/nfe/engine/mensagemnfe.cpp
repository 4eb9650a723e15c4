/*
 * Turns the status of an invoice or a schema validation error into a text for the user.
 * RetornaMensagem answers status 806 with the products lacking a CEST code; other codes are looked
 * up in MENSAGENSNFE, and an item marker in the reason is resolved to a product from the signed
 * XML on disk. TraduzErroSchema tries two patterns on the validator's message and hands back
 * unchanged what fits neither. Both rely on buscar, which returns an object even when the table
 * has no row.
 */
#include "nfe/engine/mensagemnfe.h"

#include "core/conexao.h"
#include "core/funcoes.h"
#include "platform/base/exception.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/os/paths.h"
#include "platform/regex/regex.h"
#include "platform/text/text.h"
#include "platform/xml/xml.h"

MV_PUBLISHED(TMensagemnfe,
    MV_PROP(Id),
    MV_PROP(Codigo),
    MV_PROP(Tipo),
    MV_PROP(Descricao_Regra),
    MV_PROP(MensagemAmigavel))

std::unique_ptr<TMensagemnfe> TMensagemnfeDao::buscar(const std::string& codigo) {
    // Created before the query, so the result is never null; without a row the fields keep their
    // initial values, and RetornaMensagem recognises a found entry by an Id other than 0.
    auto m = std::make_unique<TMensagemnfe>();
    plat::db::Query q(conexao_);
    q.SetSQL("Select * From MENSAGENSNFE  Where Codigo = :pCodigo");
    q.ParamByName("pCodigo").AsString(codigo);
    q.Open();
    if (!q.Eof()) {
        m->Id = q.FieldByName("ID").AsInteger();
        m->Codigo = q.FieldByName("CODIGO").AsString();
        m->Tipo = q.FieldByName("TIPO").AsString();
        m->Descricao_Regra = q.FieldByName("DESCRICAO_REGRA").AsString();
        m->MensagemAmigavel = q.FieldByName("MENSAGEMAMIGAVEL").AsString();
    }
    return m;
}

// Lists the invoice's products that require a CEST code but have none. temLinhas tells whether the
// query gave rows at all, so it can be true while the list is empty.
std::string TMensagemnfeDao::ListaProdutosSemCEST(const std::string& numNF, const std::string& codEmpresa,
                                                  const std::string& serie, bool& temLinhas) {
    plat::db::Query q(conexao_);
    // DISTINCT covers all the columns, so a product whose items differ in CODCSOSN or CODTRIBUT
    // can be listed twice. The LEFT JOINs keep items of a branch without parameters; their regime
    // reads as empty and does not count as "1".
    q.SetSQL("SELECT DISTINCT NFSAIDI.CODPROD, COALESCE(NFSAIDI.TIPOPEDIDO, '') AS TIPOPEDIDO, "
             "COALESCE(NFSAIDI.CODCSOSN, '') AS CODCSOSN, COALESCE(NFSAIDI.CODTRIBUT, '') AS CODTRIBUT, "
             "COALESCE(PARANFCE.REGIMETRIBUTARIO,'') AS REGIMETRIBUTARIO, "
             "COALESCE(PARANFE.CODREGTRIBUT, '') AS CODREGTRIBUT, COALESCE(PRODUTO.CODCEST, '') AS CODCEST "
             "FROM NFSAIDI "
             "INNER JOIN PRODUTO ON PRODUTO.CODPROD = NFSAIDI.CODPROD "
             "LEFT JOIN PARANFCE ON PARANFCE.CODEMPRESA = NFSAIDI.CODEMPRESA "
             "LEFT JOIN PARANFE ON PARANFE.CODEMPRESA = NFSAIDI.CODEMPRESA "
             "WHERE NFSAIDI.CODEMPRESA = :CODEMPRESA AND NFSAIDI.NUMNF = :NUMNF AND NFSAIDI.SERIE = :SERIE");
    q.ParamByName("CODEMPRESA").AsString(codEmpresa);
    q.ParamByName("NUMNF").AsString(numNF);
    q.ParamByName("SERIE").AsString(serie);
    q.Open();
    // Must be taken before the loop, which runs the query to its end.
    temLinhas = !q.Eof();
    std::string lista;
    int naLinha = 0;
    for (; !q.Eof(); q.Next()) {
        const std::string tipoPedido = plat::Trim(q.FieldByName("TIPOPEDIDO").AsString());
        const std::string regime = tipoPedido == "56" ? q.FieldByName("REGIMETRIBUTARIO").AsString()
                                                      : q.FieldByName("CODREGTRIBUT").AsString();
        const bool simples = plat::Trim(regime) == "1";
        if (!plat::Trim(q.FieldByName("CODCEST").AsString()).empty()) continue;
        if (!TFuncoes::exigeCEST(q.FieldByName("CODCSOSN").AsString(), q.FieldByName("CODTRIBUT").AsString(), simples))
            continue;
        const std::string codigo = plat::Trim(q.FieldByName("CODPROD").AsString());
        if (lista.empty()) {
            lista = codigo;
        } else if (naLinha > 10) {
            // A line holds eleven codes: after the eleventh naLinha is 11, so the twelfth goes
            // behind a line break, and the reset plus the increment below count it as the first of
            // its line.
            lista += ",\r" + codigo;
            naLinha = 0;
        } else {
            lista += "," + codigo;
        }
        ++naLinha;
    }
    return lista;
}

std::string TMensagemnfeDao::RetornaMensagem(const std::string& cStat, const std::string& xMotivo, bool formaLonga,
                                             const std::string& numNF, const std::string& codEmpresa,
                                             const std::string& serie) {
    std::string texto;
    // All three invoice keys are needed for the product query; if one is blank, 806 is treated
    // like any other code. Inside this branch the message table is not consulted.
    if (plat::Trim(cStat) == "806" && !plat::Trim(numNF).empty() && !plat::Trim(codEmpresa).empty() &&
        !plat::Trim(serie).empty()) {
        bool temLinhas = false;
        const std::string lista = ListaProdutosSemCEST(numNF, codEmpresa, serie, temLinhas);
        texto = xMotivo;
        if (temLinhas && !plat::Trim(lista).empty())
            texto += "\rCódigo dos produtos sem o código CEST:\r" + lista + "\r\r" +
                     "Para informar o código CEST no produto acesse " +
                     "\"Cadastro de Produtos => Dados Tributários => ICMS/IPI\" ou " +
                     "\rutilize a atualização de dados dos produtos em " +
                     "\"Cadastros => Produtos => Atualiza Dados de Produtos\".";
        return "Status: " + cStat + " - " + texto;
    }

    // The search key is cut to 20 characters; shorter codes pass whole, and an empty one does not
    // raise.
    std::unique_ptr<TMensagemnfe> entrada = buscar(cStat.substr(0, 20));
    std::string motivo = xMotivo;
    std::string produto;
    const auto marca = motivo.find("[nItem:");
    if (marca != std::string::npos && !plat::Trim(numNF).empty() && !plat::Trim(codEmpresa).empty()) {
        // For "[nItem:3]" the tag is "[nItem:3", and its digits give item "3". Without a closing
        // bracket the tag runs to the end of the text.
        const std::string cauda = motivo.substr(marca);
        const std::string tag = cauda.substr(0, cauda.find(']'));
        produto = TXMLNFUtil::RetornaProdutoItem(plat::OnlyDigits(tag), codEmpresa, numNF);
        if (!plat::Trim(produto).empty())
            motivo = plat::StringReplace(motivo, tag, ".\r\nCódigo/Referência: " + produto,
                                         plat::rfReplaceAll | plat::rfIgnoreCase);
    }
    // A table entry replaces the reason altogether, so the product put into motivo would be lost;
    // it is appended to the entry's text instead. Without an entry motivo already carries it.
    if (entrada->Id != 0) {
        if (formaLonga)
            texto = entrada->Descricao_Regra + " " + entrada->MensagemAmigavel;
        else
            texto = entrada->MensagemAmigavel.empty() ? entrada->Descricao_Regra : entrada->MensagemAmigavel;
        if (!plat::Trim(produto).empty()) texto += ".\r\nCódigo/Referência: " + produto;
    } else {
        texto = motivo;
    }
    return "Status: " + cStat + " - " + texto;
}

// The try also covers the table lookup, so a database error does not hide the validator's message:
// it is returned together with the reason the translation failed.
std::string TMensagemnfeDao::TraduzErroSchema(const std::string& mensagem) {
    try {
        const plat::RegexOptions opcoes{false, true};
        static const plat::Regex inesperado(
            "(Element|O elemento)+\\s('{.*}(.*)')+( is unexpected| não é esperado)+(.*'{.*}(.*)'\\.)+\r\n"
            "(Expecting|Esperado):+(.*}(.*)\\.)+(.*)",
            opcoes);
        // Groups count by opening parenthesis: 3 is the unexpected element, 6 its parent, 9 the
        // expected one. "Element '{ns}a' is unexpected", then "'{ns}b'." and, on the next line,
        // "Expecting: {ns}c." give a, b and c. A new parenthesis in the pattern shifts these
        // numbers.
        if (auto g = inesperado.Match(mensagem))
            return plat::Regex::Expand("Erro na estrutura do XML gerado.\r"
                                       "Elemento <$3> não esperado de acordo com modelo do elemento pai <$6>\r"
                                       "Elemento esperado: <$9>\r"
                                       "Verifique se foi informado valor para o elemento esperado.",
                                       *g);
        static const plat::Regex padrao(
            "('(.*)'\\s)+(viola|violation)+(.*)'+(.*)('\\.)+\r\n"
            "(Falha|Fail)+(.*)'+({.*})+(.*)'\\s(com valor|whith value)\\s('.*')\\.+(.*)",
            opcoes);
        if (auto g = padrao.Match(mensagem)) {
            // Group 10 is the element's name without its namespace, group 2 the rejected content.
            // The name serves as search key, so MENSAGENSNFE holds guidance under element names as
            // well as status codes.
            const std::string tag = (*g)[10];
            const std::string texto =
                plat::Regex::Expand("O conteúdo [$2] informado para para a tag <$10> é invalido.", *g);
            std::unique_ptr<TMensagemnfe> entrada = buscar(tag);
            return texto + "\r\rOrientações:\r" + entrada->MensagemAmigavel;
        }
        return mensagem;
    } catch (const std::exception& e) {
        return "Ocorreu o seguinte erro ao validar o XML:\r" + mensagem + "\rNão foi possível traduzir o erro. " +
               e.what();
    }
}

// Gives "code - name" of the item at a position in the signed XML. A missing file or an unmatched
// position gives an empty text, while other failures raise.
std::string TXMLNFUtil::RetornaProdutoItem(const std::string& item, const std::string& codEmpresa,
                                           const std::string& numNF) {
    std::string resultado;
    try {
        plat::db::Query q(TConexao::getInstancia().getConexao());
        q.SetSQL("Select DIRETORIOXML From PARANFE Where CODEMPRESA = :PCODEMPRESA");
        q.ParamByName("PCODEMPRESA").AsString(codEmpresa);
        q.Open();
        const std::string pasta = q.Eof() ? std::string() : q.Fields(0).AsString();
        q.Close();
        // The file name carries only the invoice number; the branch enters through its own
        // DIRETORIOXML folder.
        const std::string arquivo = plat::IncludeTrailingPathDelimiter(plat::MapWindowsPath(pasta)) + "NFE_ASSINADA" +
                                    TFuncoes::strZero(numNF, 8) + ".XML";
        if (!plat::FileExists(arquivo)) return resultado;
        auto doc = plat::LoadXMLDocument(arquivo);
        plat::TXMLNode* infNFe = doc->DocumentElement()->FindChild("infNFe");
        plat::TXMLNode* det = infNFe ? infNFe->FindChild("det") : nullptr;
        // Raises when item is not a number; the catch below turns that into the item message.
        const int alvo = plat::StrToInt(item);
        int contador = 1;
        for (plat::TXMLNode* n = det; n; n = n->NextSibling()) {
            // Blank text between elements must not advance the counter, since the item is found by
            // its position, not by an attribute. For item 2 the first det counts 1 and the second
            // matches.
            if (n->NodeType() != plat::TNodeType::ntElement) continue;
            plat::TXMLNode* prod = n->FindChild("prod");
            // The siblings after the last det are walked too; requiring prod keeps a position past
            // the items from matching an element that is not one.
            if (contador == alvo && prod) {
                plat::TXMLNode* cProd = prod->FindChild("cProd");
                plat::TXMLNode* xProd = prod->FindChild("xProd");
                resultado = (cProd ? cProd->Text() : std::string()) + " - " + (xProd ? xProd->Text() : std::string());
                break;
            }
            ++contador;
        }
    } catch (const std::exception& e) {
        // RetornaMensagem does not catch this, so a damaged XML reaches its caller as an
        // exception, not as a message without the product.
        throw plat::Exception(std::string("Não foi possivel localizar o item.\r\n") + e.what());
    }
    return resultado;
}
