// The documents-button stage of the demo's road: company 5 and its invoice
// 995 in typing, whose order is charged by duplicata, with a return's
// credit voucher for it. The road switches the invoice browser to company 5
// after the other companies' rows, sends 995 from its manager and then
// clicks "Documentos": the duplicata report (the slip form's own layout,
// "PADRAO" for the run) and the voucher are previewed; Relata prints what
// the documents read.
//
// The site's duplicata layout setting is put back when the object goes.
#pragma once
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace host {

inline constexpr int kEmpresaDocumentos = 5;
inline constexpr int kNotaDocumentos = 995;  // the invoice's number

class DemoDocumentos {
public:
  explicit DemoDocumentos(const std::string& databasePath);
  ~DemoDocumentos();
  DemoDocumentos(const DemoDocumentos&) = delete;
  DemoDocumentos& operator=(const DemoDocumentos&) = delete;
  void Relata(std::ostream& out) const;

private:
  std::string caminho_;
  std::string layoutAnterior_;
};

// The browser's last steps (company 5, its first row, its manager) and the
// answers of that manager ("Envia", then "Documentos") and its previews.
void AcrescentaRespostasDocumentos(std::vector<std::string>& respostas);

}  // namespace host
