// Stand-in for "Daruma32.dll": the functions the Bematech library has, under the prefix
// "Daruma_FI_" (the same codes: 1 done, -27 refused with ACK, ST1 and ST2 telling why), and the
// library's own ones: the ISS rate list, the pending reduction, the information items of the
// detail memory, its settings store ("Daruma_Registry_...": the key "AtoCotepe" value "Path"
// names a folder under the drive root, "C:\AtoCotepe\" unless the test's "settings" say
// otherwise) and the Ato Cotepe files it writes into that folder.
// Linked a second time without Daruma_FI_AcionaGaveta (CMakeLists.txt, SEM).
#define EMU_PREFIXO_DARUMA
#include "bemafi32.cpp"

namespace {

// A value in the test's "settings" wins over the built-in default. Each level is checked with
// contains first, because operator[] on a const json must not be asked for a missing key. A
// setting has to be a JSON string, and a pair that nobody set answers "".
std::string Configuracao(const std::string& chave, const std::string& valor) {
    const auto& o = E().opcoes;
    if (o.contains("settings") && o["settings"].contains(chave) && o["settings"][chave].contains(valor))
        return emu::Cp1252(o["settings"][chave][valor].get<std::string>());
    if (chave == "AtoCotepe" && valor == "Path") return "C:\\AtoCotepe\\";
    return "";
}

// The result is ready to have a file name appended: "C:\X" and "C:\X\" both give "C:\X\". An empty
// setting stays empty, so that the name does not turn into a path from the drive's root.
std::string PastaAtoCotepe() {
    std::string p = Configuracao("AtoCotepe", "Path");
    if (!p.empty() && p.back() != '\\') p += "\\";
    return p;
}

// The order is fixed: one E00 header, then an E12 line for each reduction, then an E14 line for
// each document of the detail memory. The two bounds go into the header only and do not filter the
// records.
std::vector<std::string> LinhasAtoCotepe(const std::string& tipo, const char* inicial, const char* final_) {
    std::vector<std::string> l{"E00" + M().serie + tipo + Txt(inicial) + Txt(final_)};
    for (const auto& r : M().memoriaFiscal) l.push_back("E12" + r.data + emu::Digitos(r.grandeTotalCent, 14));
    for (const auto& d : M().mfd) l.push_back("E14" + emu::Digitos(d.coo, 6) + d.tipo);
    return l;
}

// The lines are built and written inside the callback handed to Comando, so nothing reaches the
// disk before it runs. A failed write is reported as ComandoNaoPermitido, like a refusal of the
// printer.
int Arquivo(const char* fn, const char* inicial, const char* final_, const std::string& nome, const std::string& tipo) {
    return Comando(fn, {Txt(inicial), Txt(final_)}, [=] {
        return Grava(PastaAtoCotepe() + nome, LinhasAtoCotepe(tipo, inicial, final_)) ? Erro::Nenhum
                                                                                       : Erro::ComandoNaoPermitido;
    });
}

// Amounts are whole hundredths. An index without a case gives 0, which FIMFD_RetornaInformacao
// turns into a field of zeros.
long long Informacao(const std::string& indice) {
    auto& m = M();
    long long naoFiscais = 0;
    for (const auto& [k, v] : m.naoFiscaisDia) naoFiscais += v;
    if (indice == "10") return naoFiscais;
    if (indice == "11") return m.descontosDiaCent;
    if (indice == "12") return m.acrescimosDiaCent;
    if (indice == "13") return m.cancelamentosDiaCent;
    return 0;
}

} // namespace

#define DARUMA(nome) EMU_EXPORT int Daruma_##nome

// The numbers of the rates programmed as ISS, two digits and a comma each.
BEMA(VerificaAliquotasIss)(char* b) {
    std::string t;
    // The number is the rate's position counted from 1, not its percentage. With S codes in the
    // second and fifth places the answer is "02,05,", the last comma included.
    for (std::size_t i = 0; i < M().aliquotas.size(); ++i)
        if (!M().aliquotas[i].codigo.empty() && M().aliquotas[i].codigo[0] == 'S')
            t += emu::Digitos(static_cast<long long>(i + 1), 2) + ",";
    return Consulta("VerificaAliquotasIss", json::array(), {{b, t}});
}
BEMA(VerificaZPendente)(char* b) {
    auto& m = M();
    const std::string hoje = m.DataHora("%d/%m/%Y");
    // The dates are compared as text for equality, so dataMovimento must have the same dd/mm/yyyy
    // form as hoje. A day opened on 14/03/2020 and not closed answers "1" on 15/03/2020; without
    // an open day the answer is "0".
    const bool pendente = !m.dataMovimento.empty() && !m.diaEncerrado && m.dataMovimento != hoje;
    return Consulta("VerificaZPendente", json::array(), {{b, pendente ? "1" : "0"}});
}
BEMA(NumeroSerieMemoriaMFD)(char* b) { return Consulta("NumeroSerieMemoriaMFD", json::array(), {{b, M().serie}}); }
// Both ends of the range receive the current counter.
BEMA(COO)(char* inicial, char* final_) {
    return Consulta("COO", json::array(), {{inicial, emu::Digitos(M().coo, 6)}, {final_, emu::Digitos(M().coo, 6)}});
}
BEMA(ContadoresTotalizadoresNaoFiscais)(char* b) {
    return Consulta("ContadoresTotalizadoresNaoFiscais", json::array(), {{b, emu::Digitos(M().gnf, 4)}});
}
BEMA(RetornaRegistradoresFiscais)(char* b) { return Consulta("RetornaRegistradoresFiscais", json::array(), {{b, ""}}); }
DARUMA(FIR_GrandeTotal)(char* b) {
    return Consulta("FIR_GrandeTotal", json::array(), {{b, emu::Digitos(M().grandeTotalCent, 18)}});
}
// The three FIR_ functions below forward to their Daruma_FI_ twins, so a change there shows under
// both prefixes.
DARUMA(FIR_DadosUltimaReducao)(char* b) { return Daruma_FI_DadosUltimaReducao(b); }
DARUMA(FIR_LeituraMemoriaFiscalSerialData)(char* i, char* f) { return Daruma_FI_LeituraMemoriaFiscalSerialData(i, f); }
DARUMA(FIR_LeituraMemoriaFiscalSerialReducao)(char* i, char* f) {
    return Daruma_FI_LeituraMemoriaFiscalSerialReducao(i, f);
}
// The Registry_ setters succeed without storing the value. Registry_RetornaValor answers from
// Configuracao, so a test changes a setting through "settings", not through these calls.
DARUMA(Registry_Log)(char* valor) { return Comando("Registry_Log", {Txt(valor)}, [] { return Erro::Nenhum; }); }
DARUMA(Registry_SintegraPath)(char* valor) {
    return Comando("Registry_SintegraPath", {U(valor)}, [] { return Erro::Nenhum; });
}
DARUMA(Registry_Path)(char* valor) { return Comando("Registry_Path", {U(valor)}, [] { return Erro::Nenhum; }); }
DARUMA(Registry_MFD_LeituraMFCompleta)(char* valor) {
    return Comando("Registry_MFD_LeituraMFCompleta", {Txt(valor)}, [] { return Erro::Nenhum; });
}
DARUMA(Registry_RetornaValor)(char* chave, char* valor, char* retorno) {
    return Consulta("Registry_RetornaValor", {U(chave), U(valor)}, {{retorno, Configuracao(Txt(chave), Txt(valor))}});
}
DARUMA(Sintegra_GerarRegistrosArq)(char* i, char* f, char* a, char* b, char* c, char* d) {
    return Comando("Sintegra_GerarRegistrosArq", {Txt(i), Txt(f), U(a), U(b), U(c), U(d)}, [] { return Erro::Nenhum; });
}
DARUMA(RFD_GerarArquivo)(char* i, char* f) {
    return Comando("RFD_GerarArquivo", {Txt(i), Txt(f)}, [] { return Erro::Nenhum; });
}
DARUMA(FIMFD_DownloadDaMFD)(char* i, char* f) {
    return Comando("FIMFD_DownloadDaMFD", {Txt(i), Txt(f)}, [] { return Erro::Nenhum; });
}
DARUMA(FIMFD_RetornaInformacao)(char* indice, char* retorno) {
    return Consulta("FIMFD_RetornaInformacao", {Txt(indice)}, {{retorno, emu::Digitos(Informacao(Txt(indice)), 13)}});
}
DARUMA(FIMFD_GerarAtoCotepeData)(char* inicial, char* final_) {
    // The library names the file after the printer: its serial's last six characters at 8-13.
    const std::string serie = M().serie;
    // The length test is needed because size() - 6 would wrap around for a shorter serial and make
    // substr throw; such a serial is used whole.
    const std::string seis = serie.size() >= 6 ? serie.substr(serie.size() - 6) : serie;
    // Serial "0123456789" and start "010120" give "DARUMA_456789_010120.TXT". The start goes into
    // the name as received.
    return Arquivo("FIMFD_GerarAtoCotepeData", inicial, final_, "DARUMA_" + seis + "_" + Txt(inicial) + ".TXT", "CAT52");
}
// This function and the COO one below use the same file name; only the type in the E00 header
// tells their output apart.
DARUMA(FIMFD_GerarAtoCotepePafData)(char* inicial, char* final_) {
    return Arquivo("FIMFD_GerarAtoCotepePafData", inicial, final_, "ATOCOTEPE_DARUMA.TXT", "MFD");
}
DARUMA(FIMFD_GerarAtoCotepePafCOO)(char* inicial, char* final_) {
    return Arquivo("FIMFD_GerarAtoCotepePafCOO", inicial, final_, "ATOCOTEPE_DARUMA.TXT", "COO");
}
DARUMA(FIMFD_GerarMFPAF_Data)(char* inicial, char* final_) {
    return Arquivo("FIMFD_GerarMFPAF_Data", inicial, final_, "AtocotepeMF_Data.txt", "MF");
}
// The description reaches the argument list only; the model opens the report without a title.
DARUMA(FIMFD_AbreRelatorioGerencial)(char* descricao) {
    return Comando("FIMFD_AbreRelatorioGerencial", {U(descricao)}, [] { return M().AbreGerencial(); });
}
DARUMA(FIMFD_ProgramaRelatoriosGerenciais)(char* descricao) {
    return Comando("FIMFD_ProgramaRelatoriosGerenciais", {U(descricao)}, [] { return Erro::Nenhum; });
}
