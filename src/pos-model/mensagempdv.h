#pragma once
// The message service of a till program: the till's own messages (ExibeMensagem) are shown by
// the till's message form, every other request goes to the service it wraps. ExibeMensagem asks
// the installed service whether it is one; any other service (the recording one of the tests and
// the console) gets the till's messages as ordinary requests.
#include <memory>
#include <string>

#include "platform/messages/messages.h"

class TServicoMensagemPdv : public plat::MessageService {
public:
    explicit TServicoMensagemPdv(std::unique_ptr<plat::MessageService> base);
    ~TServicoMensagemPdv() override;

    plat::MsgButton Show(const plat::MessageRequest& request) override;
    bool Input(const plat::InputRequest& request, std::string& value) override;
    void WaitCursor(bool on) override;

    // A message of the till: the request ExibeMensagem built, with its kind (tmAlerta...) and
    // button set (btOk, btSimNao) as the till names them. Answers OK, Yes, No or None.
    virtual plat::MsgButton ExibeMensagemPdv(const plat::MessageRequest& pedido, int tipo, int botoes) = 0;

private:
    std::unique_ptr<plat::MessageService> base_;
};
