// The document kinds whose roads in the manager share routines (NF-e and
// CT-e): one constant table a kind holding what differs between the roads
// (the manager's service, query names, texts, and the kind's own steps), and
// the shared routines that read it. The tables live as long as the module.
#pragma once
#include <functional>
#include <string>

#include "platform/db/Query.h"

namespace nf::edoc {

class TF_eDoc;

struct TTipoDocumento {
  const char* servico;           // the manager's service: "nfe", "cte"
  const char* consultaSituacao;  // the name of the query of a state block
  // The kind's selection (key list 1) and its refresh of the page after an
  // error, the selection ticked again.
  db::TQuery& (TF_eDoc::*selecionar)();
  void (TF_eDoc::*remarcarSelecao)(db::TQuery&);

  struct Cancelamento {
    const char* pergunta;  // Yes/No before the dialog
    void (TF_eDoc::*verificaSelecao)(db::TDataSet&);
    void (TF_eDoc::*gerencia)(db::TQuery&);  // with the dialog alive
    // The company's sales parameters read again before the dialog.
    bool reabreParametrosVendas;
  } cancelamento;

  struct Email {
    const char* assunto;          // + number
    const char* texto;
    const char* semCadastro;      // + name + rotuloSemCadastro + number
    const char* rotuloSemCadastro;
    const char* rotuloEnviado;    // reply + this + number
    bool retiraOK;                // the reply's first "OK," is dropped
  } email;
};

extern const TTipoDocumento kTipoNFe;
extern const TTipoDocumento kTipoCTe;

// One PL/SQL block in a query of its own named after the kind; `liga` (may
// be empty) binds its parameters. Any failure becomes `prefixo` + message.
void BlocoSituacao(const TTipoDocumento& tipo, const std::string& sql,
                   const std::function<void(db::TQuery&)>& liga, const std::string& prefixo);

}  // namespace nf::edoc
