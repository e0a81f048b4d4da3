// The Corvalho transit permit (see Corvalho.h).
#include "permits/Corvalho.h"

#include "certificates/LayoutCarga.h"
#include "certificates/RotinasFormulario.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Format.h"
#include "platform/core/Text.h"
#include "runtime/TextHelpers.h"

namespace nf::guias {

using namespace certificados;

namespace {

// Prints one transit permit for the selected orders, with an observation that can appear both
// among the items and after them. Run prepares the text and its row count, takes the header values
// from the first row, and then prints the items. Peca consumes observacao_ one row at a time, so
// the text has to be rebuilt before it can be printed again. Rodape combines those header values
// with the current row and the sheet's totals, and so runs before NovaPagina.
constexpr int kColunaTexto = 5;
constexpr int kLarguraLinha = 126;  // observation and "X" rows
constexpr int kTamanhoRegra = 74;

class GuiaCorvalho {
public:
  explicit GuiaCorvalho(host::TF_CertificadoInspecao& form) : f_(form), folha_(*form.RDprint2, kPaginaLonga) {}

  void Run() {
    const std::string memo = core::Trim(f_.Memo1->Text());
    observacao_ = MontaObservacao();
    const int comprimento = static_cast<int>(core::Length(observacao_));
    // Rounds up to whole rows. A memo of 100 characters makes 126 + 4 + 100 = 230, and (230 + 125)
    // / 126 gives 2 rows. An empty memo gives 0, which switches off the observation among the
    // items.
    linhasObservacao_ = memo.empty() ? 0 : (comprimento + kLarguraLinha - 1) / kLarguraLinha;

    db::TQuery& itens = *f_.Q_RelatorioFrig;
    TrocaConsultaItens(itens, ConsultaCarga::Guia);
    // Typed values take precedence over the first row, and are settled here because later rows may
    // belong to other orders.
    consignatario_ = Digitado(f_.edit_consignatario->Text(), itens.FieldByName("CONSIGNATARIO").AsString());
    data_ = f_.edit_data_emissao->Date() > 0 ? f_.edit_data_emissao->Date() : core::Date();
    remetente_ = ResolveRemetente(itens.FieldByName("REMETENTE").AsString(), itens.FieldByName("EMBARCADOR").AsString(),
                                  f_.edit_remetente->Text(), f_.edit_embarcador->Text());

    while (!itens.Eof()) {
      // Checked before the item, so a page filled by the last item is closed by the final footer
      // and no blank page follows.
      if (folha_.Cheia()) {
        Rodape();
        folha_.NovaPagina();
      }
      folha_.Item(itens.FieldByName("DESCRICAO").AsString(), itens.FieldByName("PESO").AsFloat(),
                  itens.FieldByName("QUANTIDADE").AsFloat(), itens.FieldByName("NATUREZA_VOLUME").AsString());
      // The observation when it exactly fills the rest of the item area.
      if (linhasObservacao_ > 0 && kPaginaLonga.linhasItens - linhasObservacao_ == folha_.Usadas()) {
        while (core::Length(observacao_) > 1) Peca();
        // Peca has used the text up; rebuilding it lets the observation print again on a later
        // page or after the items.
        observacao_ = MontaObservacao();
      }
      itens.Next();
      VerificaDiversos(f_);
    }

    if (memo.empty() && !folha_.Cheia() && !folha_.Vazia())
      folha_.Texto(kColunaTexto, Replica("*", kTamanhoRegra), print::normal);
    // The observation once more, then rows of "X", down to the end of the
    // item area.
    while (core::Length(memo) >= 2 && !folha_.Cheia()) Peca();
    Rodape();
  }

private:
  std::string MontaObservacao() const {
    return ReplicaTexto("*", kLarguraLinha) + "Obs:" + core::Trim(f_.Memo1->Text());
  }

  // The next row of the observation, filled with "X" when it is the last.
  void Peca() {
    // Filling comes before the cut, so deleting a whole row's width below leaves nothing of the
    // last piece.
    observacao_ = CompletaComX(observacao_, kLarguraLinha);
    folha_.Texto(kColunaTexto, RemoveChar(f_, core::Trim(core::Copy(observacao_, 1, kLarguraLinha))), print::comp17);
    observacao_ = core::Delete(observacao_, 1, kLarguraLinha);
  }

  // The row values come from the row the item dataset stands on.
  void Rodape() {
    db::TQuery& itens = *f_.Q_RelatorioFrig;
    auto coluna = [&itens](const char* nome) { return itens.FieldByName(nome).AsString(); };
    // When checked, the typed boarding point, sender, origin and shipper replace the query's
    // values, even if they are empty.
    const bool troca = f_.CheckBox2->Checked();
    const std::string sif = coluna("SIF");
    TextosRodape t;
    t.notas = coluna("NOTAS");
    t.serie = f_.edSerie->Text();
    t.peso = folha_.peso;
    t.quantidade = folha_.quantidade;
    t.temperatura = Temperatura(f_);
    t.pontoEmbarque = troca ? f_.edtPontoEmbarque->Text() : coluna("PONTO_EMBARQUE");
    t.remetente = troca ? f_.edtRemetente->Text() : remetente_.remetente;
    // The mixed-consignee flag overrides both the typed and the queried name.
    t.consignatario = f_.ImprimeDiversos ? "DIVERSOS" : consignatario_;
    if (troca)
      t.origem = f_.edtEstabelecimentoOrigem->Text();
    else
      t.origem = !coluna("ESTABELECIMENTO_ORIGEM").empty() ? coluna("ESTABELECIMENTO_ORIGEM") : "S.I.F " + sif;
    t.embarcador = troca ? f_.edtEmbarcador->Text() : remetente_.embarcador;
    t.meioTransporte = coluna("MEIO_TRANSPORTE");
    t.destino = coluna("DESTINO");
    t.diversos = f_.ImprimeDiversos;
    t.horaLacre = HoraLacre(f_);
    t.lacre = coluna("NUMERO_LACRE") + " / S.I.F " + sif;
    // With no copies entered, the cell keeps its default.
    if (f_.edVias->Value() > 0) t.vias = FormataVias(f_.edVias->Value());
    t.cidade = coluna("CIDADE");
    t.data = data_;
    ImprimeRodapeCarga(*f_.RDprint2, kRodapeLongo, t);
  }

  host::TF_CertificadoInspecao& f_;
  FolhaCarga folha_;
  std::string observacao_;
  int linhasObservacao_ = 0;
  std::string consignatario_;
  core::TDateTime data_ = 0;
  RemetenteEmbarcador remetente_;
};

}  // namespace

void ImprimeGuiaTransitoCorvalho(host::TF_CertificadoInspecao& form) {
  GuiaCorvalho(form).Run();
}

}  // namespace nf::guias
