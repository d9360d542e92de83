#pragma once
// E-mail sending rules and the storage-return and receivable-title mails of the general-functions
// module's client half (TdmFuncoesGerais, FuncoesGerais.h).

#include "modules/funcoes/FuncoesGeraisParte.h"

class TFuncoesGeraisEmails : public virtual TParteFuncoes
{
public:
  // pdatapagto goes as text in the application's date-time format.
  void EnviaEmailPagar(const QString& PDestinatario, const QString& pempresa, const QString& prevenda,
                       const QString& PNrotitulo, const QString& pnroduplicata, double pvalor,
                       const QDateTime& pdatapagto);
  void EnviaEmailGenerico(const QString& sPfDestinatario, const QString& sPfAssunto, const QString& sPfCorpo,
                          const QString& sPfAnexo)
  {
    pPvServidor->EnviaEmailGenerico(sPfDestinatario, sPfAssunto, sPfCorpo, sPfAnexo);
  }
  void EnviaEmails(const QString& Anexo, const QString& Padrao) { pPvServidor->EnviaEmails(Anexo, Padrao); }
  void EnviaEmailsNFSe(const QStringList& pMensagem) { pPvServidor->EnviaEmailsNFSe(pMensagem); }
  void EnviaEmailsLocacao(const QString& Anexo, int Recibo, const QDateTime& DataEmissao, QString& Retorno,
                          const QString& NumeroNota, const QString& SerieNota, const QString& NomeCliente);
  // The attachment travels as a read stream on a copy "OSTemp<time>.pdf" in the temporary
  // folder, where at most five such copies are kept.
  QString EnviaEmailVelmo(const QString& pEmail, const QString& pUrl, const QString& pAnexo, const QString& pNroOS,
                          const QString& pTipo, const QString& pStatus);

  // ---- storage-return and receivable-title mails (integracoes/EmailTitulos.cpp)
  void PreparaEmailArmazenagem(const TPacoteDados& pcdsPvAux) { pPvServidor->PreparaEmailarmazenagem(pcdsPvAux); }
  void PreparaEmailTitulosReceber(const TPacoteDados& pcdsPvAux, bool pEnvUsuario, bool pSenhaBoleto)
  {
    pPvServidor->PreparaEmailTitulosReceber(pcdsPvAux, pEnvUsuario, pSenhaBoleto);
  }
  bool EnviaEmailsTitulosReceber(const QString& pAssunto, const QString& pConteudo, const QString& pEmailUsuario,
                                 const QString& pDestinatarios, const TPacoteDados& pArquivos, bool pEnvUsuario)
  {
    return pPvServidor->EnviaEmailsTitulosReceber(pAssunto, pConteudo, pEmailUsuario, pDestinatarios, pArquivos,
                                                  pEnvUsuario);
  }
};
