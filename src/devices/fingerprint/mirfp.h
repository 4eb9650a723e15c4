#pragma once
// The C interface of our fingerprint reader libraries: libmirfp_zk.so stands for the ZKTeco engine
// control and libmirfp_nbio.so for the Nitgen NBioBSP object, one function per member the drivers
// use. A vendor's own Linux SDK can sit behind the same interface later; the project ships the
// emulators (tools/emulators/fingerprint) only.
//
// Every function answers 0 on success; any other value is a failure whose text LastError gives
// (the device's error, as the original components raised it). Texts handed out stay valid until
// the next call into the same library. Templates are texts.

extern "C" {

typedef void* mirfp_handle;

// ZKTeco engine control ("{CA69969C-2F27-41D3-954D-A48B941C3BA7}").
// The capture report (OnCapture): the context given with SetOnCapture and ActionResult. The
// library may call it from any thread and at any time while the engine runs; the driver hands
// it to the program's event loop and never works inside the report.
typedef void (*mirfp_zk_capture)(void* contexto, int resultado);
typedef int mirfp_zk_Create_t(mirfp_handle* controle);
typedef int mirfp_zk_Destroy_t(mirfp_handle controle);
typedef int mirfp_zk_SetOnCapture_t(mirfp_handle controle, mirfp_zk_capture relato, void* contexto);
typedef int mirfp_zk_Active_t(mirfp_handle controle, int* ativo);
typedef int mirfp_zk_SensorIndex_t(mirfp_handle controle, int* indice);
typedef int mirfp_zk_SensorCount_t(mirfp_handle controle, int* quantidade);
typedef int mirfp_zk_SensorSN_t(mirfp_handle controle, const char** serie);
// Engine start: *resultado 0 means started.
typedef int mirfp_zk_InitEngine_t(mirfp_handle controle, int* resultado);
typedef int mirfp_zk_EndEngine_t(mirfp_handle controle);
// The template of the last capture.
typedef int mirfp_zk_GetTemplateAsString_t(mirfp_handle controle, const char** modelo);
// Compares a stored template (by reference: *guardadoNovo is the text the control leaves in
// it, *alterado tells whether it changed) with a captured one; *confere 1 is a match.
typedef int mirfp_zk_VerFingerFromStr_t(mirfp_handle controle, const char* guardado, const char* capturado,
                                        int aprender, const char** guardadoNovo, int* alterado, int* confere);
typedef int mirfp_LastError_t(const char** texto);

// Nitgen NBioBSP ("NBioBSPCOM.NBioBSP") and its Device, Extraction, NSearch and Matching objects.
typedef int mirfp_nbio_Create_t(mirfp_handle* objeto);
typedef int mirfp_nbio_Destroy_t(mirfp_handle objeto);
// Reads a sub-object ("Device", "Extraction", "NSearch", "Matching").
typedef int mirfp_nbio_Object_t(mirfp_handle objeto, const char* nome);
typedef int mirfp_nbio_Int_t(mirfp_handle objeto, int* valor);
typedef int mirfp_nbio_Text_t(mirfp_handle objeto, const char** texto);
typedef int mirfp_nbio_Void_t(mirfp_handle objeto);
typedef int mirfp_nbio_SetInt_t(mirfp_handle objeto, int valor);
typedef int mirfp_nbio_EnumDeviceID_t(mirfp_handle objeto, int indice, int* id);
typedef int mirfp_nbio_Verify_t(mirfp_handle objeto, const char* guardado);
typedef int mirfp_nbio_VerifyMatch_t(mirfp_handle objeto, const char* primeiro, const char* segundo);

} // extern "C"

// The names the drivers open through plat::VendorLibrary, and the files that stand for them.
inline constexpr const char* kNomeZKFPEngX = "{CA69969C-2F27-41D3-954D-A48B941C3BA7}";
inline constexpr const char* kArquivoZKFPEngX = "libmirfp_zk.so";
inline constexpr const char* kNomeNBioBSP = "NBioBSPCOM.NBioBSP";
inline constexpr const char* kArquivoNBioBSP = "libmirfp_nbio.so";
