// The host's side of a certificate or permit print: filling its certificate
// form from the database (the selected orders under key 0 of
// KORVA.CLAUSULA_IN, the form's datasets opened on them, the edits and fields
// from the caller's options), and "nfhost print EXPORT", which does that for
// the demo database, calls the print export through dlopen and writes the
// pages as text, and as ESC/P bytes or to a CUPS queue when asked.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/ModuleSession.h"
#include "platform/db/Backend.h"
#include "platform/host/CertificadoInspecao.h"
#include "platform/db/SessionHandle.h"

namespace host {

struct OpcoesCertificado {
  int empresa = 1;
  // The orders to print; empty: every order of the company.
  std::vector<int64_t> pedidos{};
  int tipoDocumento = 1;  // 0 permit, 1 certificate, 2 additional certificate
  int numeroDocumento = 0;
  // Component name -> text, for edits, memos, date and time edits ("" clears);
  // check boxes take "1" or "0".
  std::map<std::string, std::string> campos{};
};

// The host's item query (one row per order, product and invoice, invoices in
// status G or I, over the orders under key 0).
const std::vector<std::string>& SqlItensCertificado();

// Puts the orders under key 0 (on `session`, the host's own session), opens the
// form's datasets on "Data_Base" (which must be attached to that session),
// applies the options and sets the fields the routines read: the document
// number, ChecouDiversos cleared, the consignee and destination range starts
// and the totals from the item rows, QuantidadeItens the number of orders.
// Raises core::Exception "Componente desconhecido: X" for an option naming no
// component of the form, and "Nenhum pedido para imprimir." when the company
// has no order.
void PreencheCertificado(db::Connection& session, TF_CertificadoInspecao& form, const OpcoesCertificado& opcoes);

// Seeds the demo's orders, lots and invoices (a few edible products of company
// 1 in two orders, lots of the company's SIF and one of another SIF) when the
// database holds no order yet, in one transaction (the caller's when one is
// open): a failure or a kill leaves none of it. Returns true when it seeded.
bool SemeiaCertificadosDemonstracao(db::Connection& session);

// Fills in what the demo's print data lacks for every print export (the
// company's billing date, the load list of the orders and its invoices'
// columns, the products' billing columns, the manual certificate's product
// lines), in one transaction (the caller's when one is open); a database
// seeded by an older nfhost gets the rest, and a second call changes nothing.
// Does nothing when the demo's orders are not there.
void CompletaImpressaoDemonstracao(db::Connection& session);

// Fills the host's manual certificate form: its product lines
// (KORVA_VEN.TEMP_CERTIFICADO_AVULSA with the product and its composition),
// its company row, the document type, the edits from the company's first
// invoiced order, then the options' fields. Raises core::Exception when
// there is no product line or an option names no component.
void PreencheCertificadoAvulso(db::Connection& session, TF_CertificadoInspecaoAvulsa& form,
                               const OpcoesCertificado& opcoes);

// The print exports of the module at `modulePath` (loaded and unloaded
// again; no DBSync), in the order of its table.
std::vector<ModuleSession::PrintExport> ExportacoesDoModulo(const std::string& modulePath);

// One print as the host drives it, on the database file `databasePath`: the
// demo's certificate data seeded when missing, a ModuleSession (dlopen,
// DBSync), a certificate form filled, the job opened on both print
// components, the export called with the form variable's address, the job
// closed and its pages written to `out` (or `arquivoTexto`), the ESC/P bytes
// to `arquivoEscp` and to the CUPS queue `fila` when given, LibExit. Returns
// 0, or 1 when the export cancelled (its message box was shown). Raises
// core::Exception when the module or the export is missing.
struct ImpressaoHost {
  std::string databasePath, modulePath, exportacao;
  OpcoesCertificado opcoes;
  std::string arquivoTexto, arquivoEscp, fila;
  // The host's session and its backend; empty: the embedded database at
  // databasePath, with the demo's certificate data seeded when missing. On
  // the host's own database nothing is seeded.
  std::shared_ptr<db::Connection> session{};
  Backend backend = Backend::Embedded;
};
int ImprimeCertificadoHost(const ImpressaoHost& job, std::ostream& out);

// The same print on a running module (DBSync done, LibExit not yet), on its
// host session: the form the module's table names for the export (the
// manual certificate form or the certificate form), filled; the export and
// the delivery of its pages inside a transaction of the session, committed
// only when every page went out (text, ESC/P file, CUPS job) and rolled
// back otherwise, which is then written to `out`. Raises core::Exception
// for an export the table lacks (naming the nearest ones), a missing order,
// an export that wrote no page, and a failed delivery.
int ImprimeNoModulo(ModuleSession& module, const ImpressaoHost& job, std::ostream& out);
// The print of ImprimeNoModulo on a form the caller created and filled (the
// form a host shows); `job.opcoes` is not applied again.
int ImprimeFormulario(ModuleSession& module, TF_CertificadoInspecao& form, const ImpressaoHost& job,
                      std::ostream& out);
// Makes the demo database ready for certificates (order tables and the
// demo's orders when missing), on the host's session.
void PreparaBanco(db::Connection& session);

// The demo's print step, between DBSync and LibExit of the module road: the
// Nebrasco certificate and the Nebrasco permit of the demo's orders, each
// written to `out`; what a step raises is written too.
void ImprimeDemonstracao(ModuleSession& module, std::ostream& out);

// "nfhost print EXPORT [--data DIR] [--database SETTING] [--empresa N]
// [--pedido N]... [--tipo N] [--numero N] [--set NAME=TEXT]... [--text FILE]
// [--escp FILE] [--cups QUEUE]" (the setting as in host/HostDatabase.h).
// Returns the process exit code: 0 printed, 1 failed or cancelled, 2 usage.
int PrintCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                 const std::string& modulePath);

}  // namespace host
