#pragma once
// Turns a schema error or a rejection of the tax authority into a short list of the registry
// screens and fields to check.
#include <string>

class TClassMsgErroNFe {
public:
    // resultado: the hint block when a rule applies, else the message with CR LF added.
    // semCampoGenerico leaves out the generic field phrase of a pattern error.
    void TrataMensagem(const std::string& mensagem, bool semCampoGenerico, std::string& resultado);
    // The text becomes the hint block (true) or its upper-case form (false: no rule applied).
    bool MontaDica(std::string& texto);

private:
    bool semCampoGenerico_ = false;
};
