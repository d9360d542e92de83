#pragma once
// Workstation helpers of the general-functions module's client half (TdmFuncoesGerais,
// FuncoesGerais.h): undecided check boxes, attachment folders, customer and invoice images, the
// DANFE files and links opened in a browser.

#include "modules/funcoes/FuncoesGeraisParte.h"

class QWidget;

class TFuncoesGeraisEstacao : public virtual TParteFuncoes
{
public:
  // The Oracle client's language is a Windows registry setting there; here the client reads
  // NLS_LANG from the environment of the program, so there is nothing to check or repair.
  void VerificaNLSLang() {}
  // Undecided data-aware check boxes (TDBCheckBox) of the form whose dataset is being edited
  // or inserted get their unchecked value written into the field.
  void AjustaCampoIndeterminado(QWidget* PForm);
  // Open the vehicle's attachment folder (root/chassis) or the proposal's linked documents
  // (root/company-dealership-proposal), offering to create a missing one. Paths with ".."
  // are refused.
  void AbrePastaAnexos(int pfEmpresa, int pfRevenda, const QString& pfChassi);
  void AbrePastaDocVinculados(int PEmpresa, int PRevenda, const QString& PProposta);
  // Opens every image file of the customer and sequence found under the configured
  // extensions; true when one was opened, and also when the parameters are incomplete (after
  // saying so).
  bool VisualizaImagemCliente(int PCliente, int PSequencia);
  // Starts the browser with the link (its first 299 characters) as its argument after "--" and
  // waits for it to end (ExecutaEEspera: the window painting, the user's input dropped, its
  // Cancelar leaving the browser running); true when it started. A link that is no http, https or
  // file address is not opened (the user is told) and gives false.
  bool VisualizaLink(const QString& PNavegador, const QString& PLink);
  // Image parameters of the current dealership (CarregaParametrosImagem) and the customer's
  // CPF/CNPJ as 14 digits.
  QString dir_imagem_cliente;
  QString dir_imagem_nota_fiscal;
  QString separador;
  QString terminacao;
  QString Cliente;

  // The invoice's DANFE file and images, in the dealership's invoice-image folder.
  // Copies the DANFE file into the dealership's invoice-image folder as customer key, number,
  // series and "Danfe" (separated by the dealership's separator) with the source's extension;
  // sPbNomeArquivo gets that name. False for a missing source, a number or series that would
  // leave the folder, or a failed copy.
  bool GravaArquivoDanfe(const QString& PArquivoOrigem, int PCliente, const QString& Pnota, const QString& PSerie);
  // Opens a stored DANFE file of the invoice-image folder; true for an empty name; false when
  // the name is not a plain file name there or the file is missing.
  bool VisualizaArquivoDanfe(const QString& PNomeArquivo);
  // Opens every image of the invoice (one per configured extension) that exists.
  bool VisualizaNota(int PCliente, const QString& Pnota, const QString& PSerie);
  // Name of the last DANFE file stored.
  QString sPbNomeArquivo;

private:
  bool CarregaParametrosImagem();
  // The customer's CPF/CNPJ as 14 digits into Cliente.
  void CarregaChaveCliente(int PCliente);
  // The invoice-image folder and separator of the current dealership into the module fields;
  // false, after the information dialog, when the folder is not set.
  bool CarregaPastaDanfe();
  bool AbrePasta(const QString& sRaiz, const QString& sMensagemSemRaiz, const QString& sPasta);
};
