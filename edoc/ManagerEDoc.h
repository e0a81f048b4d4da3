// What the shared manager routines need of the manager form TF_eDoc: its
// caption, the company of its current document, the reply-line parser of the
// NF-e issue, the ticked rows of its CT-e and trip grids and its progress log.
//
// Three levels answer ManagerEDoc():
//   an override set with SetManagerEDoc (tests' stand-ins), else
//   the provider registered at module load (RegistraManagerEDoc: the live
//   manager form), else
//   the placeholder, which answers every call with core::ENotAvailable
//   "O passo <name> do gerenciador eDoc não está disponível nesta versão do
//   módulo."; nothing is done in its place.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "edoc/Documentos.h"
#include "platform/core/Variant.h"
#include "platform/ui/Component.h"

namespace nf::edoc {

class IManagerEDoc {
public:
  virtual ~IManagerEDoc() = default;
  virtual std::string Caption() const = 0;
  // codigo_empresa of the current document query; Null when none has a row.
  virtual core::Variant EmpresaDocumentoCorrente() const = 0;
  // One consult reply line to a record: its fields split at the delimiter
  // and the manager's state read into the record.
  virtual TRetornoManager converterSituacaoManager(const std::string& linha, double idDocumento) = 0;
  // ID_CTE of the grid rows whose check column shows "1", in grid order.
  virtual std::vector<double> CTesMarcados() const = 0;
  virtual std::vector<double> ViagensMarcadas() const = 0;
  // One line of the progress log in that colour (bold unless black).
  virtual void exibirLog(const std::string& texto, ui::TColor cor) = 0;
};

// The answering object (see the file comment); valid until the next change
// of the override or the registration.
IManagerEDoc& ManagerEDoc();
// Override: takes shared ownership; nullptr falls back to the registration.
void SetManagerEDoc(std::shared_ptr<IManagerEDoc> manager);
// The module's own provider, installed once by the load routine; nullptr
// falls back to the placeholder.
void RegistraManagerEDoc(std::shared_ptr<IManagerEDoc> manager);
// The placeholder itself, for providers that have no form to answer with.
IManagerEDoc& ManagerEDocIndisponivel();

}  // namespace nf::edoc
