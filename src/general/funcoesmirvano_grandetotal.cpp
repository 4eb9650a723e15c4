// The fiscal printer's grand-total and serial check against "GTSerial.Ini".
#include <cmath>

#include "devices-interface/controlepdv.h"
#include "devices-interface/jiximp.h"
#include "platform/base/exception.h"
#include "platform/format/format.h"
#include "platform/ini/inifile.h"
#include "platform/os/paths.h"
#include "pos-model/dadosreducaoz.h"
#include "pos-model/logecf.h"
#include "pos-model/msgpadrao.h"
#include "pos-model/paramsecf.h"
#include "pos-model/utilpdv.h"
#include "posdata-interface/dmpdvfisc.h"
#include "general/funcoesmirvano.h"

namespace {

// When params.Marca holds this text, the missing-serial and MD5 checks are skipped; the comparison
// with the printer still takes place.
const char* const Demonstracao = "DEMONSTRAÇÃO";

// Puts message 0 back on the status window. The grand-total check calls it after success and after
// a refused difference, but not on its earlier exits.
void StatusCaixaLivre() {
    TMsgPadrao msg;
    CarregaMsgPadrao(JanelaStatusPDV(), 0, msg);
    ExibeMsgPadrao(JanelaStatusPDV(), msg);
}

// Turns a null pointer into an exception that names the missing piece, so callers can use the
// reference without a test of their own.
template <class T>
T& Exige(T* objeto, const char* oque) {
    if (!objeto) throw plat::Exception(std::string(oque) + " não foi configurado para este PDV.");
    return *objeto;
}

} // namespace

// True lets the caller go on. Besides comparing, this can rewrite the stored grand total and
// serial when the printer's new values are explained by the last Z reduction. The file checks run
// first, so a bad file is refused before the printer is asked for anything.
bool TFuncoesMirvano::FVerificaGrandeTotal() const {
    // With electronic documents the answer is true before the file is read or a printer is
    // required.
    if (Exige(ControlePDV(), "O controle do PDV").usaDocumentoEletronico()) return true;

    const TParamsEcf& params = CriaParamsEcf();
    const std::string arquivo = plat::BesideExe("GTSerial.Ini");
    plat::TIniFile ini(arquivo);
    const bool demonstracao = params.Marca == Demonstracao;

    // The empty default makes a missing file, section or key look the same, and one test covers
    // them all.
    const std::string serialCodificado = ini.ReadString("GTSERIAL", "SERIAL", "");
    if (!demonstracao && serialCodificado.empty()) {
        ExibeMensagem("O arquivo auxiliar criptografado não foi encontrado!", tmAlerta, btOk);
        return false;
    }
    // Each stored character takes three, hence the division by 3 here and for the two values
    // below.
    const std::string serialArquivo =
        DescriptografaCodigos(serialCodificado, static_cast<int>(serialCodificado.size() / 3));
    const std::string md5Codificado = ini.ReadString("MD5", "MD5PAF", "");
    const std::string md5Arquivo = DescriptografaCodigos(md5Codificado, static_cast<int>(md5Codificado.size() / 3));

    // This is the one mismatch that also asks the application to end; the others only return
    // false.
    if (!demonstracao && md5Arquivo != params.MD5PAF) {
        ExibeMensagem("O número do md5 do arquivo está incorreto!\n\rO sistema será finalizado.", tmAlerta, btOk);
        SolicitaTerminoAplicacao();
        return false;
    }

    TJixImp& impressora = Exige(ImpressoraFiscal(), "O dispositivo fiscal");
    const std::string gtCodificado = ini.ReadString("GTSERIAL", "GRANDETOTAL", "");
    const std::string gtArquivo = DescriptografaCodigos(gtCodificado, static_cast<int>(gtCodificado.size() / 3));
    const std::string gtImpressora = impressora.getGrandeTotal();
    const std::string serialImpressora = impressora.getNumeroSerie();

    if (gtArquivo != gtImpressora || serialArquivo != serialImpressora) {
        TLogECF& log = TLogECF::getInstancia();
        // Both pairs are logged before the reduction is fetched, so the values are on record even
        // if the next step returns early.
        log.Debug(this, "FVerificaGrandeTotal MGrandeTotalArquivo:" + gtArquivo);
        log.Debug(this, "FVerificaGrandeTotal MGrandeTotalImpressora:" + gtImpressora);
        log.Debug(this, "FVerificaGrandeTotal MNumSerieArquivo:" + serialArquivo);
        log.Debug(this, "FVerificaGrandeTotal NumeroSerial:" + serialImpressora);

        std::unique_ptr<TDadosReducaoZ> r = impressora.getDadosReducaoZ();
        // Without reduction data there is nothing to weigh the difference against; the result is
        // false with no message.
        if (!r) return false;
        // The lookup uses the machine and serial reported by the reduction, not the serial from
        // the file. A null result means no stored record and leaves conferem false.
        std::unique_ptr<TDadosReducaoZ> d =
            Exige(DmPdvFisc(), "O módulo de dados do PDV").BuscaReducaoZ(params.CodEmpresa, r->Maquina, r->NumSerie);

        const double s = r->Aliquotas.GetTotalTributado();
        const double x = r->Cancelamentos;
        const double y = r->Descontos;
        bool conferem = false;
        // Same CRO and CRZ are required before amounts are compared. The stored gross sale may
        // then match the taxed total alone, with cancellations, or with cancellations and
        // discounts, within 0.50. With s = 1000, x = 20 and y = 5 the candidates are 1000, 1020
        // and 1025, so 1020.30 is accepted and 1022 is not.
        if (d && d->Cro == r->Cro && d->Crz == r->Crz) {
            for (double total : {Trunca(2, s), Trunca(2, s + x), Trunca(2, s + x + y)})
                if (std::fabs(d->VendaBrutaDiaria - total) <= 0.5) conferem = true;
        }

        if (gtArquivo != gtImpressora) {
            if (d) {
                log.Debug(this, "FVerificaGrandeTotal ReinicioOperacao: " + d->Cro + " / " + r->Cro);
                log.Debug(this, "FVerificaGrandeTotal ContadorReducoes: " + d->Crz + " / " + r->Crz);
                log.Debug(this, "FVerificaGrandeTotal VendaBruta: " + plat::FloatToStr(d->VendaBrutaDiaria) +
                                    " / " + plat::FloatToStr(Trunca(2, s)));
            }
            // A changed grand total is accepted if the reduction agrees with the stored record, or
            // if the printer's CRO compares greater than the stored one.
            if (conferem || (d && r->Cro > d->Cro)) {
                // The new value is written only into a file that is already there; without one the
                // check still goes on. The encoding mirrors the decoding above, with n as the
                // plain length.
                if (plat::FileExists(arquivo))
                    ini.WriteString("GTSERIAL", "GRANDETOTAL",
                                    CriptografaCodigos(gtImpressora, static_cast<int>(gtImpressora.size())));
            } else {
                ExibeMensagem("O valor grande total do arquivo e o CRZ, CRO\n\r"
                              "ou o valor da venda bruta diária encontram-se divergentes.\n\r"
                              "Favor entrar em contato com o suporte da Jix.",
                              tmAlerta, btOk);
                StatusCaixaLivre();
                return false;
            }
        }

        if (serialArquivo != serialImpressora) {
            // The rule is stricter than for the grand total: a greater CRO alone does not justify
            // a new serial, conferem must hold.
            if (conferem) {
                if (plat::FileExists(arquivo))
                    ini.WriteString("GTSERIAL", "SERIAL",
                                    CriptografaCodigos(serialImpressora, static_cast<int>(serialImpressora.size())));
            } else {
                ExibeMensagem("O número de série do arquivo está diferente da impressora!\n\r"
                              "Favor entrar em contato com o suporte da Jix.",
                              tmAlerta, btOk);
                StatusCaixaLivre();
                return false;
            }
        }
    }

    // Reached when everything matched and also when the differences were accepted.
    StatusCaixaLivre();
    return true;
}
