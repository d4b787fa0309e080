/*
 * Carries out the user's actions on a plan: opening it, attaching a PDF, calibrating a page, and
 * adding, changing or deleting measurements. Page and measurement changes go through `modifier`,
 * which rereads the plan under a lock, applies the change to that copy, stores it and then updates
 * the quote's lines. A change that throws therefore leaves the stored plan as it was. `attacher`
 * follows the same order with its own storing call.
 */
#include "app/plans/metre.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "app/core/erreurs.hpp"
#include "app/core/identifiants.hpp"
#include "app/core/texte.hpp"
#include "app/plans/lignes.hpp"
#include "app/plans/rendu.hpp"
#include "app/repo/depots.hpp"

namespace merovak::plans {

namespace {

// One lock serves all plans and is not recursive: code run while it is held, including an
// `Alimentation` callback, must not call `modifier` or `attacher` on the same thread.
std::mutex verrouPlans;

// A label is trimmed; an empty one is no label.
std::optional<std::string> libelle(const std::optional<std::string>& texte) {
  if (!texte) return std::nullopt;
  std::string r = rogner(*texte);
  if (r.empty()) return std::nullopt;
  return r;
}

bool finiPositif(double x) { return std::isfinite(x) && x > 0; }

// Callers count pages from 1 and the records from 0, so page 3 is index 2. A page gets its record
// on first use. The reference points into `plan.pages`, so adding another page record may
// invalidate it.
PagePlan& pageDe(Plan& plan, int page) {
  if (page < 1 || page > plan.page_count) throw Erreur("Page " + std::to_string(page) + " absente de ce plan.");
  for (auto& p : plan.pages)
    if (p.index == page - 1) return p;
  PagePlan p;
  p.index = page - 1;
  plan.pages.push_back(p);
  return plan.pages.back();
}

MesurePlan& mesureDe(PagePlan& page, const std::string& mesureId) {
  for (auto& m : page.measurements)
    if (m.id == mesureId) return m;
  throw Erreur("Mesure introuvable.");
}

void alimenter(graph::ServiceGraphe& g, const Plan& plan, const Alimentation& vers,
               const std::optional<std::string>& rendue = std::nullopt) {
  if (vers)
    vers(plan, rendue);
  else
    alimenterLignes(g, plan, rendue);
}

// Reads, changes, stores and feeds the lines, under the process lock. `changer` answers the line it
// hands back to the plan, if any.
template <class F>
Plan modifier(graph::ServiceGraphe& g, const std::string& id, const Alimentation& vers, F&& changer) {
  std::lock_guard verrou(verrouPlans);
  Plan plan = lirePlan(g, id);
  std::optional<std::string> rendue;
  // A change that never hands a line back may return nothing; the choice is made at compile time
  // from the lambda's return type.
  if constexpr (std::is_void_v<decltype(changer(plan))>)
    changer(plan);
  else
    rendue = changer(plan);
  // What the store answers replaces the local copy, so the lines are fed from the plan as saved
  // and the caller receives that one.
  plan = repo::enregistrerPlan(g, std::move(plan));
  alimenter(g, plan, vers, rendue);
  return plan;
}

// A measurement feeds only a price line of its own quote.
void verifierLien(graph::ServiceGraphe& g, const Plan& plan, const std::optional<std::string>& ligneId,
                  const LignesDuDevis& lignes) {
  if (!ligneId || ligneId->empty()) return;
  if (lignes) {
    verifierLigneAlimentee(lignes(plan.projet_id), *ligneId);
    return;
  }
  const auto devis = repo::obtenir<Devis>(g.base(), plan.projet_id);
  // A missing quote counts as one without lines, so the link is refused with the usual message.
  verifierLigneAlimentee(devis ? devis->lignes : std::vector<LigneDevis>{}, *ligneId);
}

// Finite points can still give an infinite length or area (±1e308 apart): refused before anything is stored.
void exigerQuantiteFinie(const MesurePlan& m) {
  if (!std::isfinite(m.quantity)) throw Erreur("Tracé invalide : la mesure dépasse les dimensions d'un plan.");
}

// Only `texte` is lowered, so `fin` must be given in lower case. The size test keeps the backward
// comparison inside `texte`.
bool finitPar(const std::string& texte, const std::string& fin) {
  if (texte.size() < fin.size()) return false;
  return std::equal(fin.rbegin(), fin.rend(), texte.rbegin(),
                    [](char f, char t) { return std::tolower(static_cast<unsigned char>(t)) == f; });
}

}  // namespace

// Units change at 1024 and 1048576 bytes: 1023 gives "1023 o", 2048 gives "2 Ko" and 1572864 gives
// "1.5 Mo".
std::string texteTaille(std::size_t n) {
  char t[32];
  if (n < 1024) return std::to_string(n) + " o";
  if (n < 1048576) {
    std::snprintf(t, sizeof t, "%.0f Ko", static_cast<double>(n) / 1024);
    return t;
  }
  std::snprintf(t, sizeof t, "%.1f Mo", static_cast<double>(n) / 1048576);
  return t;
}

void verifierTaille(std::size_t octets) {
  if (octets > kTaillePdfMax) throw Erreur("PDF trop volumineux (" + texteTaille(octets) + "). Maximum 25.0 Mo.");
}

Plan ouvrirPourDevis(graph::ServiceGraphe& g, const std::string& projetId) {
  // Tested before the quote is looked up, so a deleted project gets its own message rather than
  // "Devis introuvable."
  if (g.estProjetSupprime(projetId)) throw Erreur(repo::kMessageProjetSupprime);
  if (!repo::obtenir<Devis>(g.base(), projetId)) throw Erreur("Devis introuvable.");
  return repo::planPourProjet(g, projetId);
}

Plan lirePlan(graph::ServiceGraphe& g, const std::string& id) {
  auto plan = repo::obtenirPlan(g.base(), id);
  if (!plan) throw Erreur("Plan introuvable.");
  return *plan;
}

Plan attacher(graph::ServiceGraphe& g, const std::string& id, const std::string& octets, const std::string& nomFichier,
              const Alimentation& vers) {
  verifierTaille(octets.size());
  // Either sign is enough: a name ending in .pdf in any case, or content starting with "%PDF".
  // Searching backwards from position 0 looks only at the very start.
  if (!finitPar(nomFichier, ".pdf") && octets.rfind("%PDF", 0) != 0)
    throw Erreur("Format non supporté : importez un fichier PDF.");
  // Counted before the lock is taken, so other plan changes do not wait for it.
  const int pages = compterPages(octets);
  std::lock_guard verrou(verrouPlans);
  Plan plan = lirePlan(g, id);
  repo::FichierJoint fichier{{octets.begin(), octets.end()}, nomFichier, pages, "application/pdf"};
  plan = repo::attacherPdf(g, std::move(plan), fichier);
  alimenter(g, plan, vers);
  return plan;
}

Plan calibrer(graph::ServiceGraphe& g, const std::string& id, int page, double scalePixels, double scaleReal,
              UniteCalibration scaleUnit, const Alimentation& vers) {
  if (!finiPositif(scalePixels) || !finiPositif(scaleReal))
    throw Erreur("La longueur tracée et la longueur réelle doivent être supérieures à 0.");
  return modifier(g, id, vers, [&](Plan& plan) {
    PagePlan& p = pageDe(plan, page);
    p.scale_pixels = scalePixels;
    p.scale_real = scaleReal;
    p.scale_unit = scaleUnit;
    p.calibrated = true;
    // Comes after the four scale fields, because each measurement reads its scale from the page.
    // Quantities already on the page change, and the lines they feed follow.
    recalculerPage(p);
  });
}

Plan ajouterMesure(graph::ServiceGraphe& g, const std::string& id, int page, const NouvelleMesure& mesure,
                   const Alimentation& vers, const LignesDuDevis& lignes) {
  if (mesure.points.size() < pointsRequis(mesure.kind))
    throw Erreur("Tracé incomplet : " + std::to_string(pointsRequis(mesure.kind)) + " point(s) au moins.");
  // JSON has no NaN or infinity: such a coordinate would be written as null and its point skipped
  // on reading.
  for (const auto& [x, y] : mesure.points)
    if (!std::isfinite(x) || !std::isfinite(y)) throw Erreur("Tracé invalide : coordonnées non numériques.");
  return modifier(g, id, vers, [&](Plan& plan) -> std::optional<std::string> {
    verifierLien(g, plan, mesure.feeds_ligne_id, lignes);
    PagePlan& p = pageDe(plan, page);
    // Without a scale `recalculer` would do nothing and the new measurement would keep its default
    // quantity.
    if (!metresParPixel(p)) throw Erreur("Calibration requise avant de mesurer.");
    MesurePlan m;
    m.id = nouvelIdentifiant();
    m.kind = mesure.kind;
    m.geometry_json = ecrireGeometrie(mesure.points);
    // A volume always stores a height, 0 when none was given, and then measures 0 m³ until one is
    // set.
    m.height = mesure.kind == TypeMesure::volume ? std::optional<double>(mesure.height.value_or(0)) : mesure.height;
    m.label = libelle(mesure.label);
    m.feeds_ligne_id = mesure.feeds_ligne_id;
    recalculer(m, p);
    exigerQuantiteFinie(m);
    p.measurements.push_back(std::move(m));
    // Returning the line hands it back to the plan: a quantity the user had typed gives way to the
    // measured total. Without `piloter`, a line marked false keeps its value even though the link
    // is stored.
    if (mesure.piloter && mesure.feeds_ligne_id) return mesure.feeds_ligne_id;
    return std::nullopt;
  });
}

Plan modifierMesure(graph::ServiceGraphe& g, const std::string& id, int page, const std::string& mesureId,
                    const ChangementMesure& c, const Alimentation& vers, const LignesDuDevis& lignes) {
  return modifier(g, id, vers, [&](Plan& plan) -> std::optional<std::string> {
    if (c.feeds_ligne_id) verifierLien(g, plan, *c.feeds_ligne_id, lignes);
    PagePlan& p = pageDe(plan, page);
    MesurePlan& m = mesureDe(p, mesureId);
    if (c.label) m.label = libelle(*c.label);
    if (c.feeds_ligne_id) m.feeds_ligne_id = *c.feeds_ligne_id;
    // Two levels of optional: the outer one says whether the height changes, the inner one may be
    // empty to remove it. Removing a height of 2.5 from a 5 m length turns 12.5 m² back into 5 m.
    if (c.height) {
      if (*c.height && !std::isfinite(**c.height)) throw Erreur("Hauteur invalide.");
      m.height = *c.height;
      recalculer(m, p);
      exigerQuantiteFinie(m);
    }
    if (!c.piloter) return std::nullopt;
    // Tested after the link is updated, so one call can link a line and drive it. Throwing here
    // drops the label, link and height changes too, since nothing is stored yet.
    if (!m.feeds_ligne_id || m.feeds_ligne_id->empty())
      throw Erreur("Cette mesure n'alimente aucune ligne : choisissez d'abord la ligne à piloter.");
    return m.feeds_ligne_id;
  });
}

Plan supprimerMesure(graph::ServiceGraphe& g, const std::string& id, int page, const std::string& mesureId,
                     const Alimentation& vers) {
  return modifier(g, id, vers, [&](Plan& plan) {
    PagePlan& p = pageDe(plan, page);
    // Called only for its exception: an unknown id is refused instead of deleting nothing.
    mesureDe(p, mesureId);
    std::erase_if(p.measurements, [&](const MesurePlan& m) { return m.id == mesureId; });
  });
}

void alimenterLignes(graph::ServiceGraphe& g, const Plan& plan, const std::optional<std::string>& rendue) {
  auto devis = repo::obtenir<Devis>(g.base(), plan.projet_id);
  if (!devis) return;
  // Nothing is written when no line changed, so repeated calls with the same plan do not save the
  // quote again.
  if (!reconcilierLignes(devis->lignes, plan, rendue)) return;
  repo::enregistrerDevis(g, nlohmann::json{{"id", devis->id}, {"lignes", devis->lignes}});
}

}  // namespace merovak::plans
