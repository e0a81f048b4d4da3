// What the shared manager routines need of the manager form TF_eDoc: its
// caption, the company of its current document, the reply-line parser of the
// NF-e issue and the ticked rows of its CT-e and trip grids.
//
// Until the form installs itself (SetManagerEDoc), the placeholder answers
// every call with core::ENotAvailable "O passo <name> do gerenciador eDoc não
// está disponível nesta versão do módulo."; nothing is done in its place.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "edoc/Documentos.h"
#include "platform/core/Variant.h"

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
};

// The installed form (the placeholder when none). Install takes shared
// ownership; nullptr restores the placeholder.
IManagerEDoc& ManagerEDoc();
void SetManagerEDoc(std::shared_ptr<IManagerEDoc> manager);

}  // namespace nf::edoc
