// The NFS-e signer's settings and the bodies of the NFS-e e-mail (see transmitenfse.h).
#include "nfe/sending/transmitenfse.h"

#include <sys/stat.h>

#include "nfe/sending/utilnfe.h"
#include "platform/db/db.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/text/text.h"
#include "records/filiais.h"
#include "records/sessao.h"

namespace {

// Works in one pass over the source, so the ampersands it writes itself are not escaped again.
// Given a<b it returns a, the entity for the less-than sign, then b. Quotes are covered too,
// because MontaCorpoHtml puts a value inside a double-quoted attribute.
std::string Html(const std::string& t) {
    std::string s;
    for (char c : t) {
        switch (c) {
        case '&': s += "&amp;"; break;
        case '<': s += "&lt;"; break;
        case '>': s += "&gt;"; break;
        case '"': s += "&quot;"; break;
        case '\'': s += "&#39;"; break;
        // Bytes of a multi-byte UTF-8 character match none of the cases and pass through
        // unchanged, so accented names stay whole.
        default: s += c;
        }
    }
    return s;
}

// Mode 0600 lets the owner read and write and gives group and others nothing.
void SomenteDono(const std::string& arquivo) { ::chmod(arquivo.c_str(), 0600); }

} // namespace

TClassTransmiteNFSe::TClassTransmiteNFSe(plat::db::Connection& conexao, const std::string& codEmpresa)
    : FConexao(conexao), FCodEmpresa(codEmpresa) {
    // Must come after both members are set, since it queries through FConexao with FCodEmpresa.
    // FConexao is a reference, so the connection has to outlive this object.
    GravaIniAssinador();
}

// Each list is one string with its file names parted by semicolons. Only code 1 has different
// lists for the two members of the pair.
std::pair<std::string, std::string> TClassTransmiteNFSe::ArquivosXSD(int prefeitura) {
    switch (prefeitura) {
    case 0: return {"xmldsig-core-schema.xsd", "xmldsig-core-schema.xsd"};
    case 1:
        return {"xmldsig-core-schema_v01.xsd;TiposNFe_v01.xsd;PedidoEnvioRPS_v01.xsd",
                "xmldsig-core-schema_v01.xsd;TiposNFe_v01.xsd;PedidoEnvioLoteRPS_v01.xsd"};
    case 2:
        return {"xmldsig-core-schema_v01.xsd;tipos_nfse_v01.xsd;nfse_pcrj_v01.xsd",
                "xmldsig-core-schema_v01.xsd;tipos_nfse_v01.xsd;nfse_pcrj_v01.xsd"};
    case 3:
        return {"xmldsig-core-schema_v1.01.xsd;Tipos.xsd;ReqEnvioLoteRPS.xsd",
                "xmldsig-core-schema_v1.01.xsd;Tipos.xsd;ReqEnvioLoteRPS.xsd"};
    case 4:
        return {"xmldsig-core-schema20020212.xsd;tipos_simples.xsd;tipos_complexos.xsd",
                "xmldsig-core-schema20020212.xsd;tipos_simples.xsd;tipos_complexos.xsd"};
    // An unlisted code yields two empty strings, which GravaIniAssinador then writes as empty
    // entries.
    default: return {};
    }
}

// Writes the stored text to disk first, then opens it as an ini file, so settings in that text can
// be read back before the derived ones are written over them.
void TClassTransmiteNFSe::GravaIniAssinador() {
    std::string texto;
    {
        plat::db::Query q(FConexao);
        // The row for this machine is tried first. The key is company code and serial joined
        // without a separator: company 01 with serial ABC looks for 01ABC.
        q.SetSQL("SELECT TEXTOCERTIFICADO FROM NFECERT WHERE CODEMPRESA || SERIALHD = :PCHAVE");
        q.ParamByName("PCHAVE").AsString(FCodEmpresa + TSessao::getInstancia().getSerialMaquina());
        q.Open();
        if (!q.Eof() && !q.FieldByName("TEXTOCERTIFICADO").IsNull()) texto = q.FieldByName("TEXTOCERTIFICADO").AsBlobText();
        // A missing row, a null field and a text of blanks all lead to the second search, which
        // goes by company alone and takes the first row returned.
        if (plat::Trim(texto).empty()) {
            q.SetSQL("SELECT TEXTOCERTIFICADO FROM NFECERT WHERE CODEMPRESA = :PCODEMPRESA");
            q.ParamByName("PCODEMPRESA").AsString(FCodEmpresa);
            q.Open();
            if (!q.Eof() && !q.FieldByName("TEXTOCERTIFICADO").IsNull())
                texto = q.FieldByName("TEXTOCERTIFICADO").AsBlobText();
        }
    }
    // The header must be there because every read and write below uses the NFe section. An empty
    // text is fine here: the comparison fails and the file starts with the header alone.
    if (texto.compare(0, 5, "[NFe]") != 0) texto = "[NFe]\r\n" + texto;
    std::string arquivo;
    RetornaArquivoIniNFSe(arquivo);
    plat::WriteFileBytes(arquivo, texto);
    SomenteDono(arquivo);

    plat::TIniFile ini(arquivo);
    // The order matters: the loop below picks keys by their index.
    const char* chaves[] = {"nomeCertificado", "senhaCertificado", "lembrarSenha", "nomeCSP",
                            "tipoCSP",         "proxyURL",         "proxyUsuario", "proxySenha"};
    // Tests the raw text, not the parsed file, so the key's name anywhere in it counts.
    const bool completo = texto.find("senhaCertificado") != std::string::npos;
    std::string valores[8];
    for (int i = 0; i < 8; ++i) {
        // Without senhaCertificado in the text, indexes 1 to 4 are blanked and only the
        // certificate name and the three proxy entries survive. A text with just nomeCertificado
        // and nomeCSP therefore keeps the first and loses the second.
        const bool lida = completo || i == 0 || i >= 5;
        valores[i] = lida ? ini.ReadString("NFe", chaves[i], "") : std::string();
    }
    // Writes back all eight keys, so those absent from the text exist with an empty value.
    for (int i = 0; i < 8; ++i) ini.WriteString("NFe", chaves[i], valores[i]);

    std::string prefeitura, tipoNota, pasta, xsd, ambiente, timeout;
    RetornaValorCampo(FConexao, "PARANFSE", "PREFEITURA", prefeitura, FCodEmpresa, "CODEMPRESA");
    RetornaPrefeituraNFSe(FConexao, FCodEmpresa, tipoNota);
    RetornaDiretorioExecutavel(pasta);
    RetornaDiretorioXSDNFSe(xsd);
    RetornaValorCampo(FConexao, "PARANFSE", "TIPOAMBIENTE", ambiente, FCodEmpresa, "CODEMPRESA");
    RetornaValorCampo(FConexao, "PARANFSE", "TIMEOUT", timeout, FCodEmpresa, "CODEMPRESA");
    ini.WriteString("NFe", "tipoNota", tipoNota);
    ini.WriteString("NFe", "pastaNFE", pasta);
    ini.WriteString("NFe", "pastaXSD", xsd);
    // Only 1 selects PRD; anything else, an empty field included, gives HOM.
    ini.WriteString("NFe", "tipoAmb", plat::Trim(ambiente) == "1" ? "PRD" : "HOM");
    // Empty or non-numeric text becomes 0, and zero or negative values give 30000. So 45000 is
    // kept, while -5 turns into 30000.
    const int t = plat::StrToIntDef(plat::Trim(timeout), 0);
    ini.WriteString("NFe", "timeOut", t > 0 ? std::to_string(t) : "30000");
    // Unlike the timeout, the provider code has no default: text that is no number raises an
    // error, which also stops the constructor.
    const auto listas = ArquivosXSD(plat::StrToInt(plat::Trim(prefeitura)));
    ini.WriteString("NFe", "arquivosXSD.rps", listas.first);
    ini.WriteString("NFe", "arquivosXSD.lote", listas.second);
    // Repeated after the last ini write, so the mode is set on the file as it finally stands.
    SomenteDono(arquivo);
}

std::string TClassTransmiteNFSe::PastaXmlNFSe() {
    std::string pasta;
    // The lookup uses the result of FilialLogadaOu, with FCodEmpresa passed in, so the folder may
    // belong to another company code than the signer's settings.
    RetornaValorCampo(FConexao, "PARANFSE", "DIRETORIOXML", pasta, FilialLogadaOu(FCodEmpresa), "CODEMPRESA");
    if (plat::Trim(pasta).empty()) RetornaDiretorioExecutavel(pasta);
    // The delimiter is added last, after trimming and path mapping, so callers can append a file
    // name directly.
    return plat::IncludeTrailingPathDelimiter(plat::MapWindowsPath(plat::Trim(pasta)));
}

// Fixed text spells its accents as entities, while the values keep their own bytes and rely on the
// UTF-8 charset declared in the head. The steps mirror MontaCorpoTexto, so a change to the
// instructions belongs in both.
std::string TClassTransmiteNFSe::MontaCorpoHtml(const std::string& nome, const std::string& numeroNFSe,
                                                const std::string& portalFiscal, const std::string& cnpj,
                                                const std::string& codigoVerificacao) {
    const std::string br = "<br>";
    // Non-breaking spaces are needed for the indent, since HTML collapses a run of ordinary ones.
    const std::string recuo = "&nbsp;&nbsp;&nbsp;&nbsp;";
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\"></head><body>"
           "<font face=\"Verdana\" size=\"2\" color=\"#000000\">"
           "Esta mensagem foi gerada automaticamente pelo Mirvano e-Faturamento." + br + br +
           "<b>Sr(a) " + Html(nome) + ",</b>" + br + br +
           "Estamos lhe enviando a Nota Fiscal de Servi&ccedil;o Eletr&ocirc;nica." + br + br +
           "Al&eacute;m do anexo, a mesma se encontra dispon&iacute;vel para consulta no Portal Fiscal da Prefeitura "
           "Municipal." + br + "Para isso, efetue os procedimentos abaixo:" + br + br +
           "1) Acesse o Portal Fiscal da Prefeitura Municipal, clicando <a href=\"" + Html(portalFiscal) +
           "\">AQUI</a>" + br + "2) Informe os seguintes dados:" + br + br +
           recuo + "<b>CPF/CNPJ:</b> " + Html(cnpj) + br +
           recuo + "<b>N&uacute;mero:</b> " + Html(numeroNFSe) + br +
           recuo + "<b>C&oacute;digo de Verifica&ccedil;&atilde;o:</b> " + Html(codigoVerificacao) + br + br +
           "3) Clique em Consultar" + br + br + "<b>Atenciosamente,</b>" + br + "</font></body></html>";
}

// Values go in as they are, because plain text has no markup to escape for. The portal address is
// printed in full, where the HTML body hides it behind a link.
std::string TClassTransmiteNFSe::MontaCorpoTexto(const std::string& nome, const std::string& numeroNFSe,
                                                 const std::string& portalFiscal, const std::string& cnpj,
                                                 const std::string& codigoVerificacao) {
    // The lines that look empty hold a single space between their CRLF breaks.
    const std::string n = "\r\n", vazia = " ";
    return "Esta mensagem foi gerada automaticamente pelo Mirvano e-Faturamento." + n + vazia + n + "Sr(a) " + nome +
           "," + n + vazia + n + "Estamos lhe enviando a Nota Fiscal de Serviço Eletrônica." + n +
           "Além do anexo, a mesma se encontra disponível para consulta no Portal Fiscal da Prefeitura Municipal." + n +
           "Para isso, efetue os procedimentos abaixo:" + n + vazia + n +
           "1) Acesse o Portal Fiscal da Prefeitura Municipal em " + portalFiscal + n + vazia + n +
           "2) Informe os seguintes dados:" + n + "      CPF/CNPJ: " + cnpj + n + "      Número:   " + numeroNFSe + n +
           "      Código de Verificação: " + codigoVerificacao + n + vazia + n + "3) Clique em consultar" + n + vazia +
           n + vazia + n + "Atenciosamente,";
}
