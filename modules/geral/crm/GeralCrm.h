#pragma once
// The CRM of the general module's client half (TdmGeral, Geral.h): forwarded to the server half
// (see there); the month counts tell through the shared utilities' callback, the other
// operations through this module's. The telephone call of the call centre is kept by the server
// half.

#include "modules/geral/GeralParte.h"

#include "app/Encaminhamento.h"

class TGeralCrm : public virtual TParteGeral
{
public:
  // The telephone call of the call centre.
  bool AtendeLigacao() const { return pPvServidor->AtendeLigacao; }
  void SetAtendeLigacao(bool b) { pPvServidor->AtendeLigacao = b; }
  int DDDLigacaoTelefonica() const { return pPvServidor->DDDLigacaoTelefonica; }
  void SetDDDLigacaoTelefonica(int i) { pPvServidor->DDDLigacaoTelefonica = i; }
  int NroLigacaoTelefonica() const { return pPvServidor->NroLigacaoTelefonica; }
  void SetNroLigacaoTelefonica(int i) { pPvServidor->NroLigacaoTelefonica = i; }

  // Working days, holidays and validity dates.
  double DiasUteis(int Mes, int Ano) { return pPvServidor->DiasUteisA(Mes, Ano, ::MensagemCallback); }
  double DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano)
  {
    return pPvServidor->DiasUteisEmpRev(Empresa, Revenda, Mes, Ano, ::MensagemCallback);
  }
  double DiasUteis(const QDateTime& DataIni, const QDateTime& DataFim)
  {
    return pPvServidor->DiasUteisB(DataIni, DataFim);
  }
  double DiasUteis(const QDateTime& DataRef) { return pPvServidor->DiasUteisC(DataRef.date()); }
  int NroFeriados(const QDateTime& DataIni, const QDateTime& DataFim)
  {
    return pPvServidor->NroFeriados(DataIni, DataFim);
  }
  QDateTime CalculaDataValidade(int Empresa, int Revenda, int NroDias, const QDateTime& DataBase)
  {
    return pPvServidor->CalculaDataValidade(Empresa, Revenda, NroDias, DataBase);
  }
  int GravaContatoCampanha(int Empresa, int Revenda, int Cliente, int Campanha, int Vendedor, const QString& Descricao,
                           const QString& Origem, int pTipoRevisaoServico, const QString& pChassi, int pTipoContato,
                           int pSubTipoContato, int Ano_Agenda, int Mes_Agenda, int pFormaContato, int pOrigemTrafego,
                           int pPeriodoRespostaQues, const QString& pQuestionarioResp,
                           const QString& pDataInicialContato, int pContatoReparoPendente, int pEmpresaReparoPendente,
                           int pRevendaReparoPendente)
  {
    return pPvServidor->GravaContatoCampanha(
        Empresa, Revenda, Cliente, Campanha, Vendedor, pPvCallback, Descricao, Origem, pTipoRevisaoServico, pChassi,
        pTipoContato, pSubTipoContato, Ano_Agenda, Mes_Agenda, pFormaContato, pOrigemTrafego, pPeriodoRespostaQues,
        pQuestionarioResp, pDataInicialContato, pContatoReparoPendente, pEmpresaReparoPendente, pRevendaReparoPendente);
  }
  bool MostrarCampanhas() { return pPvServidor->MostrarCampanhas(); }
  // The client half keeps a campaign of its own (not forwarded).
  void SetaNroCampanha(int NroCampanha, const QString& TipoCampanha)
  {
    iPvNroCampanha = NroCampanha;
    sPvTipoCampanha = TipoCampanha;
  }
  int BuscaNroCampanha(QString& TipoCampanha) const
  {
    TipoCampanha = sPvTipoCampanha;
    return iPvNroCampanha;
  }
  // One contact per customer of pClientes (CLIENTE; TIPO_REVISAO_SERVICO for origin "R";
  // optionally CONTATO with CHASSI, EMPRESA_ORIGEM, REVENDA_ORIGEM), forwarded to the customer's
  // linked salesperson among pedtSelVendedorCampanha ("emp.rev.vendedor" comma list, links in
  // pcdsVenCliente), the salesperson of the last contact, or the next of plstVendedorCampanha
  // (one per line): contacts of the campaign pCampanha when pedtSelCampanha is filled, otherwise
  // generated contacts of origin psLcOrigem. pDataInicialContato invalid: no start date.
  void DistribuiContatos(const TPacoteDados& pClientes, const TPacoteDados& pcdsVenCliente,
                         const TPacoteDados& pVeiculos, const QString& psLcOrigem, const QString& psLcChassi,
                         const QString& pedtSelCampanha, const QString& plstVendedorCampanha,
                         const QString& psLcDescricao, const QString& pDestino, const QString& pedtSelVendedorCampanha,
                         const QString& pedtDescricaoContatoGerado, int piLcTipoRevisaoServico, int piLcTipoContato,
                         int piLcSubTipoContato, int piLcFormaContato, int piLcOrigemTrafego, int piLcAno, int piLcMes,
                         int pCampanha, bool pckbVerificarContatoAberto, bool pckbEncaminharUltimoUsuario,
                         const QDate& pDataInicialContato, TTipoEncaminhamento TipoEncaminhamento,
                         TPrioridadeEncaminhamento PrioridadeEncaminhamento, const QString& ListaDepartamentos);
  void GravaContatoPosVenda(TSQLConnection* Conexao, int Empresa, int Revenda, int Cliente, int Contato, int Usuario,
                            const QString& Tipo, const QString& Banco, const QString& TipoServicoOS,
                            const QString& TipoVeiculo, const QString& pChassi)
  {
    pPvServidor->GravaContatoPosVenda(Conexao, Empresa, Revenda, Cliente, Contato, Usuario, Tipo, Banco, TipoServicoOS,
                                      TipoVeiculo, pChassi);
  }
  void GravaContatoPosVenda(int Empresa, int Revenda, int Cliente, int Contato, int Usuario, const QString& Tipo,
                            const QString& Banco, const QString& TipoServicoOS, const QString& TipoVeiculo,
                            const QString& pChassi);
  void FechaContatoPosVenda(TSQLConnection* Conexao, int Empresa, int Revenda, int Contato, const QString& Banco,
                            int TipoPesquisa)
  {
    pPvServidor->FechaContatoPosVenda(Conexao, Empresa, Revenda, Contato, Banco, TipoPesquisa);
  }
  void FechaContatoPosVenda(int Empresa, int Revenda, int Contato, const QString& Banco, int TipoPesquisa);
  void SetaLigacaoTelefonica(int DDD, int Numero)
  {
    SetDDDLigacaoTelefonica(DDD);
    SetNroLigacaoTelefonica(Numero);
  }
  void FechaContatoLigacaoTel(int Empresa, int Revenda, int Cliente, int Contato, int DDD, qint64 Telefone,
                              const QString& Origem)
  {
    pPvServidor->FechaContatoLigacaoTel(Empresa, Revenda, Cliente, Contato, DDD, Telefone, Origem);
  }
  bool UtilizaIntegracaoCentralTelefonica() { return pPvServidor->UtilizaIntegracaoCentralTelefonica(); }
  int BuscaStatusLeads(int Status, const QDateTime& DtaContato)
  {
    return pPvServidor->BuscaStatusLeads(Status, DtaContato);
  }
  bool PossuiAtendimentoAberto(int Empresa, int Revenda, int Vendedor, const QString& Tipo, QString& contatos,
                               int Cliente)
  {
    return pPvServidor->PossuiAtendimentoAberto(Empresa, Revenda, Vendedor, Tipo, contatos, Cliente);
  }
  int BuscaUsuarioResgate(int iPfEmpresa, int iPfRevenda, int iPfUsuario)
  {
    return pPvServidor->BuscaUsuarioResgate(iPfEmpresa, iPfRevenda, iPfUsuario);
  }
  void AtualizaParametros(int& pClienteOSGarantiaFabrica, int& iDiasLembrar, int& iDiasPreAgendado,
                          int& iDiasToleranciaPre, int& iDiasToleranciaLem, bool& pBuscarDados, QDateTime& pDataLembrar,
                          QDateTime& pDataPreAgendado, QDateTime& pDataToleranciaPre, QDateTime& pDataToleranciaLem)
  {
    pPvServidor->AtualizaParametros(pClienteOSGarantiaFabrica, iDiasLembrar, iDiasPreAgendado, iDiasToleranciaPre,
                                    iDiasToleranciaLem, pBuscarDados, pDataLembrar, pDataPreAgendado,
                                    pDataToleranciaPre, pDataToleranciaLem, pPvCallback);
  }
  QString Procura_Email(const QString& email_casa, const QString& email_trabalho, int CodCli)
  {
    return pPvServidor->Procura_Email(email_casa, email_trabalho, CodCli);
  }
  QString Procura_Telefones(const QString& ddd, const QString& telefone, const QString& dddcelular,
                            const QString& celular, int CodCli)
  {
    return pPvServidor->Procura_Telefones(ddd, telefone, dddcelular, celular, CodCli);
  }
  QString BuscaNomeCliente(int Cliente) { return pPvServidor->BuscaNomeCliente(Cliente); }
  int BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int& Departamento)
  {
    return pPvServidor->BuscaVendedorPorUsuario(Empresa, Revenda, Usuario, Departamento);
  }
  // Dataset handlers of the call centre: the call's customer written back, and three read-only
  // lists whose edits are never sent to the database.
  void cdsRealizaChamadaAfterPost(TClientDataSet* DataSet);
  void cdsDigitroStatusAfterOpen(TClientDataSet* DataSet);
  void cdsContatosAbertosAfterOpen(TClientDataSet* DataSet);
  void cdsBuscaClienteAfterOpen(TClientDataSet* DataSet);
  // The call window's switch: a posted call also writes the customer's phone back.
  bool bPbGravaTelefoneChamada = false;

protected:
  // Gives the call-centre datasets their handlers.
  void LigaHandlersCRM();

private:
  // The campaign kept by the client half.
  int iPvNroCampanha = 0;
  QString sPvTipoCampanha;
};
