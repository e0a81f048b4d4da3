// The adapter between the manager's certificate interface and the
// print-parameter window, and the window's lookup of print exports.
#include "module/Certificados.h"

#include <map>
#include <memory>
#include <string>

#include "certificates/ParametrosImpressaoCertificado.h"
#include "edoc/ServicosCertificados.h"
#include "module/Exports.h"
#include "platform/ui/Application.h"
#include "platform/ui/Owned.h"

// The exports of the table that take the certificate form (module/Exports.cpp
// defines them, visible as they are there); the manual-form ones are left out.
#define NF_DECLARA_C(exp, ns, rotina) \
  extern "C" __attribute__((visibility("default"))) void exp(host::TF_CertificadoInspecao** form);
#define NF_DECLARA_A(exp, ns, rotina)
NF_PRINT_EXPORTS(NF_DECLARA_C, NF_DECLARA_A)
#undef NF_DECLARA_C
#undef NF_DECLARA_A

namespace nf::modulo {

namespace {

// Names resolve in the table only: no other symbol of the module or of the
// libraries it loads is ever called with a form.
certificados::TExportacaoCertificado ExportacaoDaTabela(const std::string& nome) {
#define NF_LINHA_C(exp, ns, rotina) {#exp, &::exp},
#define NF_LINHA_A(exp, ns, rotina)
  static const std::map<std::string, certificados::TExportacaoCertificado> tabela = {
      NF_PRINT_EXPORTS(NF_LINHA_C, NF_LINHA_A)};
#undef NF_LINHA_C
#undef NF_LINHA_A
  auto it = tabela.find(nome);
  return it == tabela.end() ? nullptr : it->second;
}

class Certificados : public edoc::IServicosCertificados {
public:
  void ExibirParametrosImpressao(int codigoEmpresa, double sequencialNota, double numeroDocumento) override {
    auto tela = ui::CreateOwned<certificados::TF_Rel_Nota_Avulsa_Certificado_Inspecao>(
        ui::Application(), codigoEmpresa, static_cast<int64_t>(sequencialNota),
        static_cast<int64_t>(numeroDocumento));
    tela->ShowModal();
  }
};

}  // namespace

void RegistraCertificados() {
  certificados::SetProcuraExportacao(&ExportacaoDaTabela);
  edoc::SetServicosCertificados(std::make_shared<Certificados>());
}

}  // namespace nf::modulo
