/*
 * Tests the message box helper, the ECF rounding functions, the log files and the numbered status
 * messages. The message tests replace the message service with one that answers from a script or
 * looks at the sale token and input lock while the box is up. The log and status tests hold a
 * PastaExe, so their files stay in a private folder. The message service, token, input lock and
 * ECF parameters outlive a single test, so a test that sets them by hand puts them back or clears
 * them at its end.
 */
#include <gtest/gtest.h>

#include "platform/datetime/datetime.h"
#include "platform/messages/messages.h"
#include "pos-model/msgpadrao.h"
#include "pos-model/paramsecf.h"
#include "pos-model/rastro.h"
#include "pos-model/utilpdv.h"
#include "pastaexe.h"

TEST(ExibeMensagem, TiposBotoesERespostas) {
    struct Caso {
        int tipo, botoes;
        plat::MsgButton resposta;
        const char* titulo;
        plat::MsgKind kind;
        std::vector<plat::MsgButton> botoesMostrados;
        int resultado;
    };
    // The two confirmation rows differ only in the scripted answer: Yes must come back as mrSim
    // and No as mrNao, so the result follows the button and not the kind of box.
    const std::vector<Caso> casos = {
        {tmInformacao, btOk, plat::MsgButton::OK, "Informação", plat::MsgKind::Information, {plat::MsgButton::OK}, mrOk},
        {tmAlerta, btOk, plat::MsgButton::OK, "Alerta", plat::MsgKind::Warning, {plat::MsgButton::OK}, mrOk},
        {tmErro, btOk, plat::MsgButton::OK, "Erro", plat::MsgKind::Error, {plat::MsgButton::OK}, mrOk},
        {tmConfirmacao, btSimNao, plat::MsgButton::Yes, "Confirmação", plat::MsgKind::Confirmation,
         {plat::MsgButton::Yes, plat::MsgButton::No}, mrSim},
        {tmConfirmacao, btSimNao, plat::MsgButton::No, "Confirmação", plat::MsgKind::Confirmation,
         {plat::MsgButton::Yes, plat::MsgButton::No}, mrNao},
    };
    for (const Caso& c : casos) {
        // A new recorder for each row keeps the shown list at one entry, which the size check and
        // the index 0 below rely on.
        plat::ScopedRecordingMessages msgs;
        msgs->script.push_back(c.resposta);
        EXPECT_EQ(ExibeMensagem("Texto da mensagem", c.tipo, c.botoes), c.resultado) << c.titulo;
        ASSERT_EQ(msgs->shown.size(), 1u);
        EXPECT_EQ(msgs->shown[0].title, c.titulo);
        EXPECT_EQ(msgs->shown[0].kind, c.kind);
        EXPECT_EQ(msgs->shown[0].text, "Texto da mensagem");
        EXPECT_EQ(msgs->shown[0].buttons, c.botoesMostrados);
    }
}

namespace {
// Records the token and the input state seen while the dialog is up.
class Observadora : public plat::MessageService {
public:
    plat::MsgButton Show(const plat::MessageRequest&) override {
        flagDurante = TokenVenda().Flag;
        bloqueadaDurante = EntradaBloqueada();
        return plat::MsgButton::OK;
    }
    // Both fields start at the opposite of what the test expects (1 and false), so the test also
    // fails if Show is never called.
    int flagDurante = -1;
    bool bloqueadaDurante = true;
};
} // namespace

TEST(ExibeMensagem, LiberaTokenEEntradaDuranteODialogoERetomaDepois) {
    auto obs = std::make_unique<Observadora>();
    // Taken before the move because obs is empty afterwards; the pointer is good only while the
    // service stays installed.
    Observadora* o = obs.get();
    auto anterior = plat::MessageService::Install(std::move(obs));
    // The token is taken and the input blocked first, so the dialog has something to release. Flag
    // must read 1 inside Show and 0 again after the call, which shows that the token was taken
    // back.
    AguardaToken(TokenVenda());
    BloqueiaEntrada();
    EXPECT_EQ(ExibeMensagem("x", tmAlerta, btOk), mrOk);
    EXPECT_EQ(o->flagDurante, 1);
    EXPECT_FALSE(o->bloqueadaDurante);
    EXPECT_EQ(TokenVenda().Flag, 0);
    EXPECT_TRUE(EntradaBloqueada());
    LiberaEntrada();
    LiberaToken(TokenVenda());
    plat::MessageService::Install(std::move(anterior));
}

TEST(ArredondamentoEcf, ArredondaETrunca) {
    EXPECT_DOUBLE_EQ(TruncaValorEcf(2, 2.999), 2.99);
    EXPECT_DOUBLE_EQ(ArredondaValorEcf(2, 2.999), 3.00);
    // 0.125 is exact in binary and so a real tie; it goes up to 0.13, not to the even digit 0.12.
    EXPECT_DOUBLE_EQ(ArredondaValorEcf(2, 0.125), 0.13);
    // Truncation goes toward zero: -1.23456 gives -1.234, not -1.235.
    EXPECT_DOUBLE_EQ(TruncaValorEcf(3, -1.23456), -1.234);
    EXPECT_DOUBLE_EQ(TruncaValorEcf(2, 7), 7);
    // Values the general format writes with an exponent are cut on their plain decimals.
    struct Caso {
        int decimais;
        double valor, esperado;
    };
    // In doubles 0.1 + 0.2 - 0.3 is about 5.55e-17, so cutting the digits of its exponent form
    // would give 5.55 instead of 0. The last case shows that fifteen significant digits are kept
    // before the cut: 1234567890123456 becomes 1234567890123460.
    for (const Caso& c : {Caso{2, 0.1 + 0.2 - 0.3, 0}, Caso{2, -5.5e-17, 0}, Caso{7, 1.23456789e-6, 0.0000012},
                          Caso{7, -1.23456789e-6, -0.0000012}, Caso{2, 1234567890123456.0, 1234567890123460.0}})
        EXPECT_DOUBLE_EQ(TruncaValorEcf(c.decimais, c.valor), c.esperado) << c.valor;
}

TEST(RastroDoDia, GravaSoComLogSim) {
    PastaExe pasta;
    // The fixed clock supplies both the 05/03/26 09:08:07 stamp and the 20260305 in the NFCe log
    // name, so whole files can be compared.
    plat::ScopedClock relogio(plat::EncodeDateTime(2026, 3, 5, 9, 8, 7, 0));
    // There is no ini file yet, which counts as logging off; the log file must not even be
    // created.
    GravaLogECF("nada");
    EXPECT_FALSE(plat::FileExists(pasta.Caminho("RIDIVIRADA.ZIV")));
    pasta.Grava("MirvanoECF.Ini", "[LOCALCONFIG]\nLOG=SIM\n");
    EXPECT_TRUE(LogAtivo());
    GravaLogECF("Abriu o Cupom: 000002");
    GravaLogECF("segunda");
    GravaLogNFCe("nfce");
    EXPECT_EQ(pasta.Le("RIDIVIRADA.ZIV"), "05/03/26 09:08:07 Abriu o Cupom: 000002\r\n05/03/26 09:08:07 segunda\r\n");
    EXPECT_EQ(pasta.Le("MIRVANOECFNFCE-20260305.LOG"), "05/03/26 09:08:07 nfce\r\n");
    // Turned off by hand between two lines: the next line is not written.
    pasta.Grava("MirvanoECF.Ini", "[LOCALCONFIG]\nLOG=NAO\nPDV=1\n");
    // The file keeps its single line, so the setting is read again for this call and not
    // remembered from the earlier ones.
    GravaLogNFCe("depois");
    EXPECT_EQ(pasta.Le("MIRVANOECFNFCE-20260305.LOG"), "05/03/26 09:08:07 nfce\r\n");
}

TEST(MsgPadrao, TextosECores) {
    PastaExe pasta;
    // The text of message 12 depends on usaPreVenda, so parameters must be in place before it is
    // loaded.
    DefineParamsEcf(std::make_unique<TParamsEcf>());
    TMsgPadrao msg;
    CarregaMsgPadrao(nullptr, 0, msg);
    EXPECT_EQ(msg.Texto, "Caixa Livre!");
    EXPECT_EQ(msg.Cor, 16777215);
    CarregaMsgPadrao(nullptr, 5, msg);
    EXPECT_EQ(msg.Texto, "Impressora sem papel!");
    EXPECT_EQ(msg.Cor, 255);
    CarregaMsgPadrao(nullptr, 12, msg);
    EXPECT_EQ(msg.Texto, "Importando doc. aux. de vendas!");
    ParamsEcf()->usaPreVenda = true;
    CarregaMsgPadrao(nullptr, 12, msg);
    EXPECT_EQ(msg.Texto, "Importando pré-venda!");
    CarregaMsgPadrao(nullptr, 77, msg);
    EXPECT_EQ(msg.Texto, ":: Gerando arquivo TDM ::");
    CarregaMsgPadrao(nullptr, 78, msg);
    EXPECT_EQ(msg.Texto, ":: Gerando arquivo TDM ::");

    struct Janela : TJanelaStatusPDV {
        void MostraStatus(const std::string& t, int c) override { texto = t, cor = c; }
        std::string texto;
        int cor = 0;
    } janela;
    CarregaMsgPadrao(&janela, 19, msg);
    // The message is loaded into msg first and then handed to the window, whose override keeps the
    // text and colour for the checks.
    ExibeMsgPadrao(&janela, msg);
    EXPECT_EQ(janela.texto, "Gaveta aberta!!!");
    EXPECT_EQ(janela.cor, 255);
    // Drops the parameters so that usaPreVenda, set to true above, does not reach later tests.
    DefineParamsEcf(nullptr);
}
