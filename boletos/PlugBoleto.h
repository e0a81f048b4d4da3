// The client of the PlugBoleto boleto-registration REST API (unit
// U_PlugBoleto): it sends the boletos of the caller's receivables, records
// the integration id the service gives each one, downloads each boleto's
// PDF into the receivable's slip row, and requests, saves and prints one
// PDF with all of them.
//
// Settings (core::Setting, environment variable or notasfiscais.conf key;
// the module ships no value for them, and a missing one stops the call with
// an error naming it):
//   NF_PLUGBOLETO_URL             plugboleto_url              API base address
//   NF_PLUGBOLETO_URL_IMPRESSAO   plugboleto_url_impressao    print download base address
//   NF_PLUGBOLETO_CNPJ_SH         plugboleto_cnpj_sh          header cnpj-sh
//   NF_PLUGBOLETO_TOKEN_SH        plugboleto_token_sh         header token-sh (a secret)
//   NF_PLUGBOLETO_CNPJ_CEDENTE    plugboleto_cnpj_cedente     header cnpj-cedente
//   NF_PLUGBOLETO_ESPERA_BOLETO_MS plugboleto_espera_boleto_ms wait before one boleto's download (5000)
//   NF_PLUGBOLETO_ESPERA_LOTE_MS  plugboleto_espera_lote_ms   wait before the batch download (6000)
// The token goes only into its header: no message, log line, row or
// statement carries it.
//
// Integration ids and protocols the service returns are accepted only when
// made of letters, digits, "-" and "_" (they go into addresses and file
// names); a download is kept only when it is a PDF ("%PDF-").
//
// Everything runs on the caller's thread. Rows are written on the shared
// session; the caller commits.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boletos/DeDadosParaJSON.h"

namespace db {
class TDataSet;
}
namespace net {
class THttpClient;
}
namespace ui {
class TComponent;
class TRichEdit;
}  // namespace ui

namespace nf::boletos {

struct TConfiguracaoPlugBoleto {
  std::string UrlApi;
  std::string UrlImpressao;
  std::string CnpjSH;
  std::string TokenSH;
  std::string CnpjCedente;
  int EsperaBoletoMs = 5000;
  int EsperaLoteMs = 6000;
};

// The settings above. Raises core::Exception "A configuração <key> (<what>)
// do PlugBoleto não está definida." for the first one missing.
TConfiguracaoPlugBoleto ConfiguracaoPlugBoleto();

// The pause between a print request and its download. The default sleeps;
// tests install one that records. nullptr restores the default.
using TEsperaPlugBoleto = std::function<void(int milissegundos)>;
void SetEsperaPlugBoleto(TEsperaPlugBoleto espera);

// One downloaded boleto.
struct TDadosBoleto {
  double sequencialTitulo = 0;
  double valorBoleto = 0;
  std::string nomeArquivo;
  std::string origem;
  std::string justificativa;
  std::string arquivoBoleto;  // the PDF bytes
};

// A client for one operation: "application/json", basic authentication
// announced with no credentials set, then the headers cnpj-sh, token-sh and
// cnpj-cedente in that order. The caller owns it.
std::unique_ptr<net::THttpClient> CriarClientePlugBoleto(const TConfiguracaoPlugBoleto& configuracao);

// The boleto documents of every row of `titulos`, in its order: the members
// of MapeamentoBoleto, then TituloMensagem01..08 from the bank's
// observation (`observacao` reopened for each row, column
// OBSERVACAO_BOLETO). Leaves `titulos` on its last row.
nlohmann::ordered_json MontarJsonBoletos(db::TDataSet& titulos, db::TDataSet& observacao);

// The observation lines of one receivable from its observation text (the
// placeholders already replaced): up to eight, each a sentence up to its
// full stop, trimmed, 70 characters, without accents; empty ones left out.
std::vector<std::string> LinhasObservacao(const std::string& texto);

// Sends every receivable of `titulos` (one request each) and writes the id
// the service gives it. `log` may be null: failures then go to message
// boxes. Network failures (no reply) propagate.
void IncluirBoletosPlugBoleto(ui::TComponent* formulario, db::TDataSet& titulos, db::TDataSet& observacao,
                              ui::TRichEdit* log);

// Downloads and stores the PDF of every receivable of `titulos` that has an
// integration id. `origem` "FINANCEIRO" or "GESTAO_VENDAS" (else no origin
// letter); `contexto` "E-DOC" stores only for a receivable without a slip
// row yet, "TITULOS_RECEBER" always. A boleto in failure state ends the
// run with core::EAbort after its two boxes.
void BaixarBoletoPlugBoleto(ui::TComponent* formulario, db::TDataSet& titulos, const std::string& origem,
                            const std::string& justificativa, const std::string& contexto);

// Inserts the slip row of one downloaded boleto.
void GravarBoletoPlugBoleto(const TDadosBoleto& dados);

// Requests one PDF with every boleto of `titulos`, saves it as
// "TRAMONTAPlugBoleto.pdf" in `pasta` (which ends with a separator) or, with
// no folder, in the user's private temporary folder, then prints it
// (`acao` "Print") or opens it ("Open"). A refused request ends the run with
// core::EAbort after a warning box. Returns the saved file ("" when none).
std::string SolicitarImpressaoBoletosPlugBoleto(ui::TComponent* formulario, db::TDataSet& titulos,
                                                const std::string& acao, const std::string& pasta,
                                                ui::TRichEdit* log);

// True when `id` is a non-empty run of letters, digits, "-" and "_".
bool IdentificadorPlugBoletoValido(const std::string& id);

}  // namespace nf::boletos
