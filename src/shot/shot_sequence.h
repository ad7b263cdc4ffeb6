#pragma once
// A whole shot from launch to the damage, and the passing of the turn.
void FireShot();       // for CurrentPlayer with CurrentWeapon; ends with NextPlayer
void NextPlayer();
void UseAmmunition();
void RemoveSlot(int k);
void EvaluateDamage();
