// The printed slip: four report layouts (TBoleto for most banks, TBoleto104
// for Caixa, TBoleto021 for Banestes, TBoletoSemRegistro for an unregistered
// HSBC slip), each a report of four bands (delivery receipt, payer's
// receipt, registration slip, compensation slip) whose named elements the
// fill routines write, and the choice of layout by bank.
//
// Positions are screen pixels at 96 per inch inside a band 718 pixels wide,
// on an A4 portrait page (margins top 5 mm, left and right 10 mm). Logos are
// the module's own vector marks: a logo is a named group of elements that
// the fill keeps or empties as a whole.
//
// A form lives for one output operation: created, filled once, rendered,
// freed. The title's output operations (Visualizar, Imprimir, GerarPDF) are
// members of TbkTitulo (bkCobranca.h).
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "boletos/BoletoKit/bkCobranca.h"
#include "platform/report/Report.h"
#include "platform/ui/Component.h"
#include "platform/ui/Owned.h"

namespace nf::boletos {

enum class TTipoLayoutBoleto { Padrao, Caixa, Banestes, SemRegistro };

// A logo: the elements of one bank's mark in one section's bank box.
struct TLogoBanco {
  std::string Nome;
  std::string Banco;  // the bank's code
  std::vector<report::TRElement*> Partes;
  bool Vazio() const;
  // Empties the picture: nothing of the mark prints any more.
  void Esvaziar();
};

class TBoletoForm : public ui::TComponent {
public:
  TBoletoForm(ui::TComponent* owner, TTipoLayoutBoleto tipo);
  std::string className() const override;

  TTipoLayoutBoleto Tipo() const { return tipo_; }
  report::TReport& Report() const { return *report_; }
  report::TBand& QRBandComprovanteEntrega() const { return *entrega_; }
  report::TBand& QRSubDetail1() const { return *recibo_; }
  report::TBand& QRFichaRegistro() const { return *ficha_; }
  report::TBand& bandDetalhe() const { return *detalhe_; }

  // The printer of the layout, an index into the system's printer list; -1
  // is the default printer.
  int PrinterIndex = -1;

  // The element of that name; core::EInternalError when the form has none.
  report::TRLabel& Label(std::string_view nome) const;
  report::TRMemo& Memo(std::string_view nome) const;
  report::TRBarcode& Barras(std::string_view nome) const;
  TLogoBanco& Logo(std::string_view nome) const;
  bool Tem(std::string_view nome) const;
  // The logos of one band, in drawing order.
  std::vector<TLogoBanco*> LogosDe(const report::TBand& band) const;

  // Drawing order inside the element's band.
  static void TrazerParaFrente(report::TRElement& e);
  static void EnviarParaTras(report::TRElement& e);

  // Building (bkBoletoForm.cpp).
  report::TRElement* Registrar(report::TRElement* e);
  TLogoBanco& RegistrarLogo(std::string nome, std::string banco);

private:
  TTipoLayoutBoleto tipo_;
  report::TReport* report_;
  report::TBand *entrega_, *recibo_, *ficha_, *detalhe_;
  std::map<std::string, report::TRElement*, std::less<>> elementos_;
  std::map<std::string, std::unique_ptr<TLogoBanco>, std::less<>> logos_;
};

// The layout a title prints on: SemRegistro for bank "399" with
// CobrancaRegistrada 0, Caixa for "104", Banestes for "021", Padrao for
// every other code.
TTipoLayoutBoleto LayoutDoTitulo(const TbkTitulo& titulo);

// A new, empty form of the layout (positions, captions and logos), owned by
// the handle.
ui::Owned<TBoletoForm> CriarLayout(TTipoLayoutBoleto tipo);

// Writes the title into the form (the fill routine of the form's layout).
// Raises "Nosso Número em branco ou Inválido (<n>)!" before anything is
// written for an empty or zero own number, and what the bank rules and the
// barcode raise.
void PreencherLayout(TbkTitulo& titulo, TBoletoForm& form);

// Chooses, creates and fills the layout of the title.
ui::Owned<TBoletoForm> LayoutPreenchido(TbkTitulo& titulo);

// The system's printer list (names in the order the system reports them);
// tests put their own in place. nullptr restores the CUPS list.
using ListaImpressoras = std::vector<std::string> (*)();
void SetListaImpressoras(ListaImpressoras lista);
std::vector<std::string> ImpressorasDoSistema();

// The first printer whose upper-cased name holds "PDF" becomes the form's
// printer; nothing changes when there is none.
void SelecionarImpressoraPDF(TBoletoForm& form);

// The name of a slip's PDF: "Tit" + own number + document number + the
// digits of the moment + ".pdf", any character of the two numbers that is
// not a letter, a digit, "-" or "_" replaced by "_".
std::string NomeArquivoPDF(const TbkTitulo& titulo, core::TDateTime agora);

}  // namespace nf::boletos
