#pragma once
// Registration of the outside file-integration service (WebServiceIntegrador) with the SOAP
// layer. Nothing in the system obtains or calls the service; the program registers its interface
// and types at start so that they exist as the service declares them.

// The service's namespace and that of its model types (the service has no configured address).
extern const char* const kNamespaceIntegrador;
extern const char* const kNamespaceModeloIntegrador;

// The interface (document style, UTF-8, no SOAP action of its own) and then ArquivoCabecalho,
// Usuario and ArquivoItem in the model namespace; done once, later calls change nothing.
void RegistraWebServiceIntegrador();
