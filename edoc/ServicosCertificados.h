// What the manager uses of the sanitary-certificate printing: the
// certificate and permit print-parameter window ("Parâmetros de Impressão do
// Certificado / Guia"), created with the application as owner, shown
// modally and released, once per selected invoice. The module's load
// routine installs the real service (SetServicosCertificados); until then the
// placeholder writes in the manager's progress log, in red, that the step
// is not available, and shows nothing.
#pragma once
#include <memory>

namespace nf::edoc {

class IServicosCertificados {
public:
  virtual ~IServicosCertificados() = default;
  // TF_Rel_Nota_Avulsa_Certificado_Inspecao for one invoice: its company,
  // SEQUENCIAL_NOTA_SAIDA and number; create, show modally, release.
  virtual void ExibirParametrosImpressao(int codigoEmpresa, double sequencialNota, double numeroDocumento) = 0;
};

IServicosCertificados& ServicosCertificados();
// Returns the services it replaces (as SetServicosBoletos).
std::shared_ptr<IServicosCertificados> SetServicosCertificados(std::shared_ptr<IServicosCertificados> servicos);

}  // namespace nf::edoc
