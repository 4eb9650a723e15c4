/*
 * Forwards each ordinary request to the wrapped service, and puts a recording service in place of
 * a null one so that base_ can be called without a check.
 */
#include "pos-model/mensagempdv.h"

TServicoMensagemPdv::TServicoMensagemPdv(std::unique_ptr<plat::MessageService> base) : base_(std::move(base)) {
    if (!base_) base_ = std::make_unique<plat::RecordingMessageService>();
}

TServicoMensagemPdv::~TServicoMensagemPdv() = default;

plat::MsgButton TServicoMensagemPdv::Show(const plat::MessageRequest& request) { return base_->Show(request); }

bool TServicoMensagemPdv::Input(const plat::InputRequest& request, std::string& value) {
    return base_->Input(request, value);
}

void TServicoMensagemPdv::WaitCursor(bool on) { base_->WaitCursor(on); }
