// The e-mail notification queue: the notice records (TNotificacoes with its
// recipient TEntidade, attachments TAnexo and template variables TTag) and
// TF_Notify, which queues notices in KORVA.NOTIFICACAO and
// KORVA.NOTIFICACAO_ANEXO (enviado = 0; sending is outside the module),
// either as a routine (notificar, the form not shown) or as a dialog where
// the user picks recipients, sender, subject, message and attachments.
//
// Ownership: records are shared (std::shared_ptr), so a notice may hold the
// very entity and attachments of the dialog's lists and nothing is freed
// twice; a record lives as long as its last holder.
//
// notificar(list), per notice:
//   id from KORVA.SQ_NOTIFICACAO; attachments for entity 0 or the notice's
//   entity; "<LISTA_ANEXO>" := their names joined with "; "; variables
//   replaced in subject and message (ignoring case); the notice's block
//   inserts and commits; then one KORVA.NOTIFICACAO_ANEXO row per attachment
//   (the file's bytes), committed with the session's next commit.
//   A failed notice shows "Erro ao gerar Notificação. Erro: <message>" and
//   skips its attachments; a failed attachment "Erro ao gerar Anexo
//   Notificação. Erro: <message>". True only when everything was written
//   (false for an empty list).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "runtime/BaseForms.h"
#include "forms/MemoryDataSet.h"
#include "platform/core/Text.h"
#include "platform/core/Variant.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ListView.h"

namespace nf {

// Names, each with the record it names.
template <class T>
class TListaNomeada {
public:
  int Count() const { return static_cast<int>(itens_.size()); }
  const std::string& Strings(int i) const { return itens_.at(i).first; }
  const std::shared_ptr<T>& Objects(int i) const { return itens_.at(i).second; }
  // Ignoring case; -1 when absent.
  int IndexOf(const std::string& nome) const {
    for (int i = 0; i < Count(); ++i)
      if (core::SameText(itens_[i].first, nome)) return i;
    return -1;
  }
  void AddObject(const std::string& nome, std::shared_ptr<T> objeto) {
    itens_.emplace_back(nome, std::move(objeto));
  }
  void Delete(int i) { itens_.erase(itens_.begin() + i); }
  void Clear() { itens_.clear(); }

private:
  std::vector<std::pair<std::string, std::shared_ptr<T>>> itens_;
};

class TTag {
public:
  std::string variavel;  // e.g. "<LISTA_ANEXO>"
  std::string valor;
};

class TEntidade {
public:
  core::Variant idEntidade = 0;
  TListaNomeada<TTag> ListaTags;  // by variable
  void adicionarTag(std::shared_ptr<TTag> tag);
  void adicionarTag(const std::string& variavel, const std::string& valor);
};

class TAnexo {
public:
  std::string nomeArquivo;     // shown and stored
  std::string caminhoArquivo;  // read when the notice is written
  std::string tamanhoArquivo;  // size text
  core::Variant idEntidade = 0;  // 0: for every recipient
};

class TNotificacoes {
public:
  core::Variant chave, tabela, remetente, destinatario, assunto, mensagem, nome, codigoEmpresa, idProcesso;
  TListaNomeada<TAnexo> ListaAnexos;  // by file name
  std::shared_ptr<TEntidade> Entidade = std::make_shared<TEntidade>();
};

using TListaNotificacoes = std::vector<std::shared_ptr<TNotificacoes>>;

// The attachments with their sizes (the size is the first sub-item).
using TListView = ui::TListView;

inline constexpr const char* kTagListaAnexo = "<LISTA_ANEXO>";

class TF_Notify : public TF_Single_Form5 {
public:
  explicit TF_Notify(ui::TComponent* owner);
  ~TF_Notify() override;
  std::string className() const override { return "TF_Notify"; }

  // --- fields -------------------------------------------------------------------------
  int idProcesso = 0;
  core::Variant codigoEmpresa;
  std::string vTabela;
  TListaNotificacoes listaNotificacoes;
  TListaNomeada<TAnexo> listaAnexos;  // the dialog's attachments
  std::vector<std::shared_ptr<TEntidade>> ListaEntidades;
  TListaNotificacoes notificacoes;

  // --- components -------------------------------------------------------------------------
  db::TQuery qryRemetente, qryEntidade, qryInserirNotificacoes, qryInserirAnexoNotificacao;
  TDataSetMemoria qryDestinatario;
  db::TDataSource dsDestinatario;
  ui::TPanel* pnlDados;
  ui::TComboBox* cmbRemetente;
  ui::TEdit* edtAssunto;
  ui::TMemo* meMensagens;
  ui::TcxGrid* grdDestinatario;
  ui::TcxGridDBTableView* grdDestinatarioTV;
  ui::TPanel* pnlAnexos;
  TListView* lvAnexos;
  ui::TOpenDialog* opdCaminhoDocumento;
  ui::TSpeedButton *btnEnviar, *btnLocalizarAssunto, *btnEmailDestinatario, *b_SelecionarTodos,
      *b_DesmarcarTodos, *b_InverterSelecao, *btnAnexarArquivo, *btnRemoverAnexo;

  // --- the queue -------------------------------------------------------------------------
  bool notificar(const TListaNotificacoes& lista);
  static std::string getTamanhoArquivoFormatado(const std::string& caminho);
  static std::string SubstituiVariavelMensagem(const TListaNomeada<TTag>& tags, const std::string& texto);
  // -1 when the file is not found.
  static int64_t TamanhoArquivoBytes(const std::string& caminho);
  static std::string FormataTamanhoArquivo(int64_t bytes);
  static bool ValidaEmail(const std::string& email);

  // --- the dialog -------------------------------------------------------------------------
  void gerenciarNotificacoes(const std::string& tabela, const std::vector<std::shared_ptr<TEntidade>>& entidades,
                             bool exibeAnexos, const core::Variant& empresa, int processo);
  void alimentarGridDestinatario();
  TListaNotificacoes alimentarListaNotificacoes();
  // Shows the first problem found as a warning; false then.
  bool validarListaDeEmail(const TListaNotificacoes& lista);
  // Refuses a name already attached (warning); false then.
  bool adicionarAnexo(std::shared_ptr<TAnexo> anexo);
  void removerAnexo(int indice);
  void RegistraEmailsEntidade(const TListaNotificacoes& lista);
  bool ExisteDestinatarioSelecionado();

  void FormCreate(ui::TObject* Sender) override;
  void FormShow(ui::TObject* Sender) override;
  void FormDestroy(ui::TObject* Sender) override;
  void btnEnviarClick(ui::TObject* Sender);
  void btnLocalizarAssuntoClick(ui::TObject* Sender);
  void btnEmailDestinatarioClick(ui::TObject* Sender);
  void btnAnexarArquivoClick(ui::TObject* Sender);
  void btnRemoverAnexoClick(ui::TObject* Sender);
  void lvAnexosDblClick(ui::TObject* Sender);
  void b_SelecionarTodosClick(ui::TObject* Sender);
  void b_DesmarcarTodosClick(ui::TObject* Sender);
  void b_InverterSelecaoClick(ui::TObject* Sender);

private:
  // "FI" for process 1, "CP" for process 2, "" (every type) otherwise.
  std::string TipoEmailProcesso() const;
  std::shared_ptr<TEntidade> EntidadePorId(const core::Variant& id) const;
  void MarcaTodos(int como);  // 1 tick, 0 untick, -1 invert
  void ListaAnexos();
};

}  // namespace nf
