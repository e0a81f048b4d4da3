// What the point of sale's files of the manager share: the host's
// point-of-sale connection and a query set up on it.
#pragma once
#include <functional>
#include <string>

#include "edoc/Documentos.h"
#include "platform/db/Query.h"

namespace ui {
class TRichEdit;
}

namespace nf::edoc {

class TF_eDoc;

// The line that opens and closes each operation in the point of sale's log.
inline constexpr char kSeparador[] = "----------------------------------------";

enum class Tom { normal, sucesso, falha };

// A line of the log (RegistrarLogNFCe) in its colour, set on the control's
// selection before the line goes in.
void Registra(TF_eDoc& f, ui::TRichEdit* fita, double id, const std::string& texto, Tom tom = Tom::normal);

inline bool Contem(const std::string& texto, const std::string& parte) {
  return texto.find(parte) != std::string::npos;
}

// Global_Library's DBXConnection, registered and open; raises the host
// layer's "A conexão DBXConnection do Global_Library não está disponível..."
// otherwise (the module never creates it).
db::TDatabase& ConexaoPDV();
// `q` named and set up with `sql` on that connection.
void PreparaPDV(db::TQuery& q, const char* nome, const std::string& sql);

// The coupon's cancellation columns (state, key, number, dates, motive) of
// coupon `idCupom` in `q` ("Q_Cancelamento_NFCe"), open; the NFC-e and the
// CF-e cancellations read the same.
void abrirCancelamentoCupom(db::TQuery& q, double idCupom);

// What the NFC-e and the CF-e cancellations do differently on the one road
// they share (TF_eDoc::cancelarCupomPDV).
struct CancelamentoCupom {
  std::string palavra;  // the document in the log: "NFCe", "NFe", "CFe"
  std::string aviso;    // the warning for a coupon that is not authorised
  // Asks for the cancellation once the coupon's own is written: `situacao`
  // decides ("C" keeps it), `descricaoRetorno` is logged otherwise.
  std::function<TRetornoManager()> cancelar;
  // On "C", before the commit (the NFC-e stores its protocol); may be empty.
  std::function<void(const TRetornoManager&)> aoCancelar;
  // The CF-e commits before its success line goes into the log, the NFC-e
  // after.
  bool confirmaAntesDoRegistro = false;
};

// The authority's XML out of the manager's reply: the CDATA opening marker
// removed where it stands, then the first "\\linedelimiter]]>" and the first
// "]]>".
std::string limparXMLRetorno(const std::string& xml);
// The accented letters of `value` (and "º", "ª") as plain ones: "á" "a",
// "Ç" "C", "Ë" "e", "º" ".".
std::string ReplaceCaracteres(const std::string& value);

}  // namespace nf::edoc
