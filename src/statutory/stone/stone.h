/*
 * Declares the requests, the responses and the value classes they nest, with no logic of their
 * own. Each message derives from TRequisicaoStone or TRespostaStone, and an operation is a pair
 * such as TPing and TPingResponse. An object nested once is held by unique_ptr, so its message
 * owns it and it is null until assigned; repeated ones sit in a TObjectList. Many requests name
 * their terminal through TCardPaymentAuthorizer, which the device-search responses return. Single
 * numbers are held as double and start at 0, and flags start at false.
 */
#pragma once
// The JSON messages of the payment terminal (pinpad) integration API, declared for the
// point-of-sale front end: every class is a JSON record (TClassJson) whose published properties,
// named with a leading "_", are its members. The 66 classes are registered by class name at start
// (RegistraClassesStone) and unregistered at the end. The card here is uClassJsonStone::TCard,
// not the NF-e card group. Arrays of plain numbers or texts (the options of the two choice
// requests) are kept but not published: the property layer carries objects and object lists only.
#include <memory>
#include <string>
#include <vector>

#include "nfe/sending/funcoesjson.h"
#include "platform/rtti/rtti.h"

namespace uClassJsonStone {

// One error of a response.
class TOperationErrorsItem : public TClassJson {
    MV_CLASS(TOperationErrorsItem, TClassJson)
public:
    std::string _Code;
    std::string _Field;
    std::string _Message;
};

// What every request carries.
class TRequisicaoStone : public TClassJson {
    MV_CLASS(TRequisicaoStone, TClassJson)
public:
    std::string _Language;
    // Declared again under the same name in TRespostaStone, so a change to the key has to be made
    // in both bases.
    std::string _RequestKey;
};

// What every response carries.
class TRespostaStone : public TClassJson {
    MV_CLASS(TRespostaStone, TClassJson)
public:
    // Starts false, so a response not yet filled in also reads as no failure. The outcome flags in
    // the derived classes start false as well, which there reads as not done.
    bool _Failure = false;
    plat::TObjectList<TOperationErrorsItem> _OperationErrors;
    std::string _RequestKey;
    double _StatusCode = 0;
};

// Nested in TActivationReport alone. The parts are text, door number and postal code included, so
// leading zeros and letters survive.
class TAddress : public TClassJson {
    MV_CLASS(TAddress, TClassJson)
public:
    std::string _City;
    std::string _Complement;
    std::string _District;
    std::string _DoorNumber;
    std::string _Neighborhood;
    std::string _Street;
    std::string _ZipCode;
};

// Outcome of an activation, nested in TActivationResponse. _WasSuccessful is separate from the
// _Failure of the message around it, so there are two flags to read.
class TActivationReport : public TClassJson {
    MV_CLASS(TActivationReport, TClassJson)
public:
    std::unique_ptr<TAddress> _Address;
    std::string _CompanyName;
    std::string _IdentityCode;
    std::string _ResponseCode;
    std::string _ResponseReason;
    std::string _SaleAffiliationKey;
    bool _WasSuccessful = false;
    std::string _XmlRequest;
    std::string _XmlResponse;
};

// Description of one device, reached through TCardPaymentAuthorizer. The pointer there may be
// null, so test it before reading the model or serial number.
class TPinpadInformation : public TClassJson {
    MV_CLASS(TPinpadInformation, TClassJson)
public:
    bool _IsContactless = false;
    std::string _ManufacturerName;
    std::string _ManufacturerVersion;
    std::string _Model;
    std::string _OperatingSystemVersion;
    std::string _SerialNumber;
    std::string _Specifications;
};

// Texts and labels for the device, supplied when devices are searched (TGetAllPinpads,
// TGetOneOrFirstPinpad) and held again in TCardPaymentAuthorizer.
class TPinpadMessages : public TClassJson {
    MV_CLASS(TPinpadMessages, TClassJson)
public:
    std::string _ApprovedMessage;
    std::string _CreditLabel;
    std::string _DebitLabel;
    std::string _DeclinedMessage;
    std::string _InitializationMessage;
    std::string _MainLabel;
    std::string _ProcessingMessage;
    std::string _TransactionTypeMenuLabel;
};

// Stands for one terminal: the searches return it and later requests carry it. Each message holds
// it by unique_ptr, so two requests cannot share one object; it is moved from one to the next, or
// each gets its own.
class TCardPaymentAuthorizer : public TClassJson {
    MV_CLASS(TCardPaymentAuthorizer, TClassJson)
public:
    std::string _ConnectionName;
    std::unique_ptr<TPinpadInformation> _PinpadInformation;
    std::unique_ptr<TPinpadMessages> _PinpadMessages;
    std::string _SaleAffiliationKey;
    std::string _StoneCode;
};

// Has the same two members as TInstallment but is a separate type: this one belongs to
// TTransaction, the other to TAuthorizationReport. Values are carried over member by member.
class TInstallmentContract : public TClassJson {
    MV_CLASS(TInstallmentContract, TClassJson)
public:
    double _Number = 0;
    std::string _Type;
};

// The payment asked for. _InitiatorTransactionKey appears under the same name in
// TAuthorizationReport, TCompletion and TCancel, so the steps of one payment can be tied together.
class TTransaction : public TClassJson {
    MV_CLASS(TTransaction, TClassJson)
public:
    double _Amount = 0;
    bool _CaptureTransaction = false;
    std::string _Email;
    std::string _InitiatorTransactionKey;
    std::unique_ptr<TInstallmentContract> _InstallmentContract;
    std::string _Type;
};

// Delivered by TReadCardResponse, sent on in TReadPassword and TSendAuthorization, and nested in
// TAuthorizationReport. _ExpirationDate is plain text, so it cannot be compared as a date without
// conversion.
class TCard : public TClassJson {
    MV_CLASS(TCard, TClassJson)
public:
    std::string _ApplicationCryptogram;
    std::string _ApplicationId;
    double _BrandId = 0;
    std::string _BrandName;
    std::string _CardType;
    std::string _CardholderName;
    std::string _ExpirationDate;
    std::string _MaskedPrimaryAccountNumber;
    bool _NeedsPassword = false;
};

class TInstallment : public TClassJson {
    MV_CLASS(TInstallment, TClassJson)
public:
    double _Number = 0;
    std::string _Type;
};

// Result of an authorization, and also an input: TCancelByAuthorizationReport sends a whole report
// to undo the payment. The nested card and installment are destroyed with the report.
class TAuthorizationReport : public TClassJson {
    MV_CLASS(TAuthorizationReport, TClassJson)
public:
    std::string _AcquirerTransactionKey;
    double _Amount = 0;
    std::unique_ptr<TCard> _Card;
    std::string _DateTime;
    std::string _InitiatorTransactionKey;
    std::unique_ptr<TInstallment> _Installment;
    std::string _ResponseCode;
    std::string _ResponseReason;
    std::string _TransactionType;
    // False until set, so an unfilled report reads as not approved.
    bool _WasApproved = false;
    std::string _XmlRequest;
    std::string _XmlResponse;
};

// Shared by both cancellation responses. Its error number and message stand apart from the
// _OperationErrors list of the message that holds it.
class TCancellationReport : public TClassJson {
    MV_CLASS(TCancellationReport, TClassJson)
public:
    double _CancelledAmount = 0;
    std::string _CancelledBy;
    std::string _DateTime;
    double _ErrorCode = 0;
    std::string _ErrorMessage;
    std::string _TransactionId;
    bool _WasCancelled = false;
};

// Delivered by TReadPasswordResponse and sent in TSendAuthorization; both use this type, so the
// object can be moved across unchanged.
class TPassword : public TClassJson {
    MV_CLASS(TPassword, TClassJson)
public:
    std::string _ApplicationCryptogram;
    std::string _EmvData;
    bool _IsOnline = false;
    std::string _KeySerialNumber;
    std::string _PinBlock;
};

// Names the payment by both keys, the acquirer's and the initiator's. The amount to capture is a
// member of its own, so it is not tied to the authorized amount.
class TCompletion : public TClassJson {
    MV_CLASS(TCompletion, TClassJson)
public:
    std::string _AcquirerTransactionKey;
    double _AmountToCapture = 0;
    std::string _InitiatorTransactionKey;
};

// ---- Messages --------------------------------------------------------------------------------

class TActivation : public TRequisicaoStone {
    MV_CLASS(TActivation, TRequisicaoStone)
public:
    // This request holds no TCardPaymentAuthorizer; the code goes out with just the inherited
    // language and key.
    std::string _StoneCode;
};

class TActivationResponse : public TRespostaStone {
    MV_CLASS(TActivationResponse, TRespostaStone)
public:
    std::unique_ptr<TActivationReport> _ActivationReport;
};

// One request for the whole payment; TReadCard, TReadPassword and TSendAuthorization cover the
// same path in three steps. The device has two places, the authorizer object and
// _PinpadSerialNumber, and the class forces neither.
class TAuthorize : public TRequisicaoStone {
    MV_CLASS(TAuthorize, TRequisicaoStone)
public:
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::string _PinpadSerialNumber;
    std::unique_ptr<TTransaction> _Transaction;
};

// Has the same payload as TSendAuthorizationResponse. The report may be null, so test it before
// reading _WasApproved.
class TAuthorizeResponse : public TRespostaStone {
    MV_CLASS(TAuthorizeResponse, TRespostaStone)
public:
    std::unique_ptr<TAuthorizationReport> _AuthorizationReport;
};

// Cancels by transaction key and carries its own _Amount, which is 0 unless assigned;
// TCancelByAuthorizationReport works from a full report instead.
class TCancel : public TRequisicaoStone {
    MV_CLASS(TCancel, TRequisicaoStone)
public:
    std::string _Email;
    std::string _AcquirerTransactionKey;
    double _Amount = 0;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::string _InitiatorTransactionKey;
};

class TCancelResponse : public TRespostaStone {
    MV_CLASS(TCancelResponse, TRespostaStone)
public:
    std::unique_ptr<TCancellationReport> _CancellationReport;
};

// The keys and the amount sit in the nested report, not in this class, so a null
// _AuthorizationReport leaves the request without a payment to name.
class TCancelByAuthorizationReport : public TRequisicaoStone {
    MV_CLASS(TCancelByAuthorizationReport, TRequisicaoStone)
public:
    std::string _Email;
    std::unique_ptr<TAuthorizationReport> _AuthorizationReport;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
};

class TCancelByAuthorizationReportResponse : public TRespostaStone {
    MV_CLASS(TCancelByAuthorizationReportResponse, TRespostaStone)
public:
    std::unique_ptr<TCancellationReport> _CancellationReport;
};

// Concerns a command on the device, not a payment: the reply has the flag _WasCancelled and no
// TCancellationReport.
class TCancelPinpadCommand : public TRequisicaoStone {
    MV_CLASS(TCancelPinpadCommand, TRequisicaoStone)
public:
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
};

class TCancelPinpadCommandResponse : public TRespostaStone {
    MV_CLASS(TCancelPinpadCommandResponse, TRespostaStone)
public:
    bool _WasCancelled = false;
};

class TChangeDataPickerKeys : public TRequisicaoStone {
    MV_CLASS(TChangeDataPickerKeys, TRequisicaoStone)
public:
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::string _DownKey;
    std::string _UpKey;
};

// Adds nothing to the base, so the outcome shows only in _Failure, _OperationErrors and
// _StatusCode. The class still gives this reply its own registered name.
class TChangeDataPickerKeysResponse : public TRespostaStone {
    MV_CLASS(TChangeDataPickerKeysResponse, TRespostaStone)
public:
};

class TClosePinpadConnection : public TRequisicaoStone {
    MV_CLASS(TClosePinpadConnection, TRequisicaoStone)
public:
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
};

class TClosePinpadConnectionResponse : public TRespostaStone {
    MV_CLASS(TClosePinpadConnectionResponse, TRespostaStone)
public:
    bool _IsClosed = false;
};

// No TCardPaymentAuthorizer goes in, since the response is what supplies them. _EnableWifi is off
// unless set.
class TGetAllPinpads : public TRequisicaoStone {
    MV_CLASS(TGetAllPinpads, TRequisicaoStone)
public:
    bool _EnableWifi = false;
    std::unique_ptr<TPinpadMessages> _PinpadMessages;
    std::string _StoneCode;
};

class TGetAllPinpadsResponse : public TRespostaStone {
    MV_CLASS(TGetAllPinpadsResponse, TRespostaStone)
public:
    plat::TObjectList<TCardPaymentAuthorizer> _CardPaymentAuthorizerCollection;
};

// The reply brings back a number alone, so the caller has to remember which _Currency was asked
// for.
class TGetAmount : public TRequisicaoStone {
    MV_CLASS(TGetAmount, TRequisicaoStone)
public:
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::string _Currency;
};

class TGetAmountResponse : public TRespostaStone {
    MV_CLASS(TGetAmountResponse, TRespostaStone)
public:
    double _Amount = 0;
};

class TGetKey : public TRequisicaoStone {
    MV_CLASS(TGetKey, TRequisicaoStone)
public:
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
};

class TGetKeyResponse : public TRespostaStone {
    MV_CLASS(TGetKeyResponse, TRespostaStone)
public:
    std::string _KeyPressed;
};

class TGetNumericInput : public TRequisicaoStone {
    MV_CLASS(TGetNumericInput, TRequisicaoStone)
public:
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::string _FirstLine;
    std::string _SecondLine;
    // The lengths and the time limit are 0 unless assigned, and the type does not tell the unit of
    // _TimeOut.
    double _MinimumLength = 0;
    double _MaximumLength = 0;
    double _TimeOut = 0;
};

class TGetNumericInputResponse : public TRespostaStone {
    MV_CLASS(TGetNumericInputResponse, TRespostaStone)
public:
    // Text rather than a number, so leading zeros are kept: 007 stays 007.
    std::string _Input;
};

class TGetNumericValueInOptions : public TRequisicaoStone {
    MV_CLASS(TGetNumericValueInOptions, TRequisicaoStone)
public:
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::string _Label;
    std::vector<double> _Options;  // an array of numbers: not a published property
};

class TGetNumericValueInOptionsResponse : public TRespostaStone {
    MV_CLASS(TGetNumericValueInOptionsResponse, TRespostaStone)
public:
    double _Value = 0;
};

// Both limits start at 0, so a range left unset runs from 0 to 0.
class TGetNumericValueInRange : public TRequisicaoStone {
    MV_CLASS(TGetNumericValueInRange, TRequisicaoStone)
public:
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::string _Label;
    double _MinimumLimit = 0;
    double _MaximumLimit = 0;
};

// Has the same shape as TGetNumericValueInOptionsResponse. 0 is the starting value and also a
// possible answer when the range includes it, so _Value alone does not show that a choice was
// made.
class TGetNumericValueInRangeResponse : public TRespostaStone {
    MV_CLASS(TGetNumericValueInRangeResponse, TRespostaStone)
public:
    double _Value = 0;
};

// Adds _PinpadPortName to what TGetAllPinpads sends, and its reply holds a single device rather
// than a list.
class TGetOneOrFirstPinpad : public TRequisicaoStone {
    MV_CLASS(TGetOneOrFirstPinpad, TRequisicaoStone)
public:
    bool _EnableWifi = false;
    std::unique_ptr<TPinpadMessages> _PinpadMessages;
    std::string _PinpadPortName;
    std::string _StoneCode;
};

class TGetOneOrFirstPinpadResponse : public TRespostaStone {
    MV_CLASS(TGetOneOrFirstPinpadResponse, TRespostaStone)
public:
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
};

class TGetSecurePan : public TRequisicaoStone {
    MV_CLASS(TGetSecurePan, TRequisicaoStone)
public:
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
};

class TGetSecurePanResponse : public TRespostaStone {
    MV_CLASS(TGetSecurePanResponse, TRespostaStone)
public:
    // Text, like TCard::_MaskedPrimaryAccountNumber; this reply has no member for the full number.
    std::string _MaskedPan;
};

class TGetTextValueInOptions : public TRequisicaoStone {
    MV_CLASS(TGetTextValueInOptions, TRequisicaoStone)
public:
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::string _Label;
    std::vector<std::string> _Options;  // an array of texts: not a published property
};

class TGetTextValueInOptionsResponse : public TRespostaStone {
    MV_CLASS(TGetTextValueInOptionsResponse, TRespostaStone)
public:
    std::string _Value;
};

class TOpenPinpadConnection : public TRequisicaoStone {
    MV_CLASS(TOpenPinpadConnection, TRequisicaoStone)
public:
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
};

class TOpenPinpadConnectionResponse : public TRespostaStone {
    MV_CLASS(TOpenPinpadConnectionResponse, TRespostaStone)
public:
    bool _IsOpened = false;
};

// Has the same member as the requests that open and close a connection. The class name alone tells
// these operations apart, so they cannot be merged into one type.
class TPing : public TRequisicaoStone {
    MV_CLASS(TPing, TRequisicaoStone)
public:
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
};

class TPingResponse : public TRespostaStone {
    MV_CLASS(TPingResponse, TRespostaStone)
public:
    bool _IsConnected = false;
};

// First of the three step-by-step messages: the transaction goes in, and the reply has room for it
// beside the card, ready to be moved into TReadPassword.
class TReadCard : public TRequisicaoStone {
    MV_CLASS(TReadCard, TRequisicaoStone)
public:
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::unique_ptr<TTransaction> _Transaction;
};

class TReadCardResponse : public TRespostaStone {
    MV_CLASS(TReadCardResponse, TRespostaStone)
public:
    std::unique_ptr<TCard> _Card;
    std::unique_ptr<TTransaction> _Transaction;
};

class TReadMagneticCardTrailer : public TRequisicaoStone {
    MV_CLASS(TReadMagneticCardTrailer, TRequisicaoStone)
public:
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
};

// Three separate texts; an empty one does not tell a blank track from one that was not read.
class TReadMagneticCardTrailerResponse : public TRespostaStone {
    MV_CLASS(TReadMagneticCardTrailerResponse, TRespostaStone)
public:
    std::string _Track1;
    std::string _Track2;
    std::string _Track3;
};

// Takes the card and transaction in the types TReadCardResponse delivers; its reply adds the
// TPassword.
class TReadPassword : public TRequisicaoStone {
    MV_CLASS(TReadPassword, TRequisicaoStone)
public:
    std::unique_ptr<TCard> _Card;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::unique_ptr<TTransaction> _Transaction;
};

class TReadPasswordResponse : public TRespostaStone {
    MV_CLASS(TReadPasswordResponse, TRespostaStone)
public:
    std::unique_ptr<TCard> _Card;
    std::unique_ptr<TPassword> _Password;
    std::unique_ptr<TTransaction> _Transaction;
};

// Needs nothing beyond the inherited language and key, unlike TGetOneOrFirstPinpad, which also
// takes texts, a port and a code.
class TRetrieveAvailableDevice : public TRequisicaoStone {
    MV_CLASS(TRetrieveAvailableDevice, TRequisicaoStone)
public:
};

class TRetrieveAvailableDeviceResponse : public TRespostaStone {
    MV_CLASS(TRetrieveAvailableDeviceResponse, TRespostaStone)
public:
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
};

// The same empty request as TRetrieveAvailableDevice, but its reply holds a list. The names of
// both pairs differ by one letter, so a mix-up is easy to miss.
class TRetrieveAvailableDevices : public TRequisicaoStone {
    MV_CLASS(TRetrieveAvailableDevices, TRequisicaoStone)
public:
};

class TRetrieveAvailableDevicesResponse : public TRespostaStone {
    MV_CLASS(TRetrieveAvailableDevicesResponse, TRespostaStone)
public:
    plat::TObjectList<TCardPaymentAuthorizer> _CardPaymentAuthorizerCollection;
};

// Last of the three steps: card, password and transaction are the objects TReadPasswordResponse
// holds, and the answer is the report type that TAuthorize gets.
class TSendAuthorization : public TRequisicaoStone {
    MV_CLASS(TSendAuthorization, TRequisicaoStone)
public:
    std::unique_ptr<TCard> _Card;
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::unique_ptr<TPassword> _Password;
    std::unique_ptr<TTransaction> _Transaction;
};

class TSendAuthorizationResponse : public TRespostaStone {
    MV_CLASS(TSendAuthorizationResponse, TRespostaStone)
public:
    std::unique_ptr<TAuthorizationReport> _AuthorizationReport;
};

class TSendCompletion : public TRequisicaoStone {
    MV_CLASS(TSendCompletion, TRequisicaoStone)
public:
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::unique_ptr<TCompletion> _Completion;
};

class TSendCompletionResponse : public TRespostaStone {
    MV_CLASS(TSendCompletionResponse, TRespostaStone)
public:
    // A bare flag instead of a TAuthorizationReport, so any explanation has to come from
    // _OperationErrors.
    bool _WasApproved = false;
};

// Two lines of text plus _Padding, a free text whose accepted values the type does not limit.
class TShowMessage : public TRequisicaoStone {
    MV_CLASS(TShowMessage, TRequisicaoStone)
public:
    std::unique_ptr<TCardPaymentAuthorizer> _CardPaymentAuthorizer;
    std::string _FirstLine;
    std::string _SecondLine;
    std::string _Padding;
};

class TShowMessageResponse : public TRespostaStone {
    MV_CLASS(TShowMessageResponse, TRespostaStone)
public:
    bool _WasDisplayed = false;
};

// The 66 classes (messages, value classes and TOperationErrorsItem), in registration order.
const std::vector<const plat::ClassInfo*>& ClassesStone();
// Registers them by class name; unregistering takes them out again.
void RegistraClassesStone();
void RemoveRegistroClassesStone();

} // namespace uClassJsonStone
