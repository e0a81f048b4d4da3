// TF_eDocObservacao ("Observações"): the small dialog in which the user
// changes the free observation text of the selected invoices (or CT-es, or
// manifests) and writes it to every selected document of that kind.
//
// Its memo edits, in place, the row the manager loaded into
// F_eDoc->Q_Observacoes (the manager form must outlive the dialog). Only
// "&Grava" writes, with its own statements; "&Sair" writes nothing (the
// edit stays in the manager's query cache until the next opening drops it).
//
// Invoices are written one by one and only those in typing ("D"): a
// selection may hold a cancelled invoice (the manager admits it so that its
// observation can be read), and no invoice in another state is ever
// changed. The memo is read-only when no selected invoice is in typing.
//
// Created by the manager for one use (F_eDocObservacao is set while it is
// shown), shown modally, released afterwards.
#pragma once
#include <string>

#include "forms/DetailGrid5.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataAware.h"

namespace nf::edoc {

class TF_eDocObservacao;
extern TF_eDocObservacao* F_eDocObservacao;

class TF_eDocObservacao : public TF_DetailGrid5 {
public:
  explicit TF_eDocObservacao(ui::TComponent* owner);
  ~TF_eDocObservacao() override;
  std::string className() const override { return "TF_eDocObservacao"; }

  ui::TLabel* Label1;
  ui::TDBMemo* DBMemo1;

  // The save of the loaded row's kind (TIPO of Q_Observacoes).
  void gravaObservacoes();
  // Each writes the memo's text to the documents of the selection dataset.
  void gravarObservacaoEntrada(db::TDataSet& Q_Notas);
  void gravarObservacaoSaida(db::TDataSet& Q_Notas);
  void gravarObservacaoCTe(db::TDataSet& Q_Notas);
  void gravarObservacaoMDFe(db::TDataSet& Q_Notas);

  void FormShow(ui::TObject* Sender) override;
  void B_GravaClick(ui::TObject* Sender) override;

  // The memo's text as the user sees it (no line break after the last line).
  std::string TextoObservacao() const;
};

}  // namespace nf::edoc
