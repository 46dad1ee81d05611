"""The five guns of the gun selection, and the pistol the gunmen carry.

Each gun is modelled pointing ahead (-Y here, +Z in the game) with its pivot where the right
hand holds the grip, and a "Muzzle" node at the end of the barrel whose forward is the
barrel's direction.
"""

import math

from mathutils import Matrix

from lowpoly import Model, Part, empty, mat, root

BLACK = '24262b'
STEEL = '4a4f57'


def pistol_part(name):
    p = Part(name)
    slide = mat('PistolSlide', 'b9bec6')
    frame = mat('GunBlack', BLACK)
    grip = mat('PistolGrip', '5a3a24')
    p.box((0.032, 0.21, 0.042), (0, -0.045, 0.03), slide, bevel=0.004)
    for i in range(4):
        p.box((0.034, 0.006, 0.028), (0, 0.03 + i * 0.012, 0.034), frame)
    p.box((0.028, 0.17, 0.024), (0, -0.03, 0.0), frame)
    p.box((0.03, 0.05, 0.115), (0, 0.038, -0.055), grip, rot=(-14, 0, 0), bevel=0.005)
    p.box((0.008, 0.05, 0.008), (0, -0.025, -0.036), frame)
    p.box((0.008, 0.008, 0.03), (0, -0.05, -0.022), frame)
    p.box((0.006, 0.01, 0.022), (0, -0.02, -0.02), frame, rot=(20, 0, 0))
    p.cyl(0.009, 0.02, (0, -0.155, 0.032), frame, axis='Y', n=8)
    p.box((0.008, 0.01, 0.012), (0, -0.14, 0.055), frame)
    return p


def pistol_object(name, scale=1.0, parent=None):
    obj = pistol_part(name).finish(parent)
    muzzle = empty('Muzzle', (0, -0.17, 0.032), None)
    muzzle.parent = obj
    muzzle.location = (0, -0.17, 0.032)
    return obj


def pistol():
    top = root('Pistol')
    pistol_part('PistolMesh').finish(top)
    empty('Muzzle', (0, -0.17, 0.032), top)


def smg():
    top = root('SMG')
    body = mat('SmgBody', '3c4048')
    black = mat('GunBlack', BLACK)
    accent = mat('SmgAccent', 'f08a1c')
    p = Part('SMGMesh')
    p.box((0.05, 0.3, 0.07), (0, -0.07, 0.035), body, bevel=0.006)
    p.box((0.052, 0.12, 0.02), (0, -0.02, 0.078), black)
    p.box((0.012, 0.02, 0.03), (0, -0.2, 0.085), black)
    p.box((0.012, 0.02, 0.025), (0, 0.05, 0.083), black)
    p.box((0.056, 0.12, 0.06), (0, -0.24, 0.03), black, bevel=0.008)
    p.cyl(0.013, 0.1, (0, -0.33, 0.045), black, axis='Y', n=8)
    p.cyl(0.02, 0.05, (0, -0.39, 0.045), body, axis='Y', n=8)
    p.box((0.036, 0.045, 0.17), (0, -0.12, -0.08), black, rot=(8, 0, 0))
    p.box((0.038, 0.047, 0.02), (0, -0.132, -0.16), accent, rot=(8, 0, 0))
    p.box((0.032, 0.05, 0.11), (0, 0.035, -0.05), black, rot=(-14, 0, 0), bevel=0.005)
    p.box((0.008, 0.05, 0.008), (0, -0.03, -0.032), black)
    # Folding wire stock.
    p.box((0.01, 0.24, 0.012), (0.018, 0.19, 0.04), black)
    p.box((0.01, 0.24, 0.012), (-0.018, 0.19, 0.04), black)
    p.box((0.05, 0.015, 0.09), (0, 0.31, 0.0), black)
    p.box((0.052, 0.03, 0.012), (0, -0.05, 0.0), accent)
    p.finish(top)
    empty('Muzzle', (0, -0.42, 0.045), top)


def shotgun():
    top = root('Shotgun')
    wood = mat('GunWood', 'a4683c')
    metal = mat('GunSteel', STEEL)
    black = mat('GunBlack', BLACK)
    p = Part('ShotgunMesh')
    p.box((0.05, 0.2, 0.075), (0, -0.07, 0.035), metal, bevel=0.006)
    p.cyl(0.017, 0.58, (0, -0.46, 0.055), metal, axis='Y', n=8)
    p.cyl(0.015, 0.46, (0, -0.4, 0.02), black, axis='Y', n=8)
    p.box((0.055, 0.19, 0.05), (0, -0.37, 0.022), wood, bevel=0.008)
    for i in range(5):
        p.box((0.057, 0.008, 0.04), (0, -0.3 - i * 0.035, 0.022), black)
    p.box((0.008, 0.012, 0.014), (0, -0.745, 0.075), metal)
    p.box((0.008, 0.05, 0.008), (0, -0.01, -0.03), black)
    p.box((0.034, 0.05, 0.1), (0, 0.035, -0.04), wood, rot=(-18, 0, 0))
    # The stock drops from the receiver to the shoulder.
    p.hexa([(-0.02, 0.02, -0.01), (0.02, 0.02, -0.01), (0.025, 0.4, -0.12), (-0.025, 0.4, -0.12),
            (-0.02, 0.02, 0.07), (0.02, 0.02, 0.07), (0.025, 0.4, 0.03), (-0.025, 0.4, 0.03)],
           wood)
    p.box((0.052, 0.02, 0.16), (0, 0.41, -0.045), black)
    p.finish(top)
    empty('Muzzle', (0, -0.755, 0.055), top)


def rifle():
    top = root('Rifle')
    body = mat('RifleBody', '4d5a3e')
    black = mat('GunBlack', BLACK)
    metal = mat('GunSteel', STEEL)
    lens = mat('ScopeLens', '3fb6ff')
    p = Part('RifleMesh')
    p.box((0.05, 0.3, 0.08), (0, -0.06, 0.04), body, bevel=0.006)
    p.box((0.058, 0.26, 0.06), (0, -0.34, 0.045), body, bevel=0.008)
    for i in range(4):
        p.box((0.06, 0.02, 0.05), (0, -0.26 - i * 0.05, 0.045), black)
    p.cyl(0.012, 0.36, (0, -0.62, 0.055), black, axis='Y', n=8)
    p.cyl(0.02, 0.06, (0, -0.8, 0.055), black, axis='Y', n=8)
    # Scope on a rail.
    p.box((0.02, 0.2, 0.015), (0, -0.08, 0.088), black)
    p.cyl(0.022, 0.26, (0, -0.08, 0.118), black, axis='Y', n=10)
    p.cyl(0.03, 0.05, (0, -0.22, 0.118), black, axis='Y', n=10)
    p.cyl(0.025, 0.004, (0, -0.248, 0.118), lens, axis='Y', n=10)
    p.cyl(0.028, 0.04, (0, 0.065, 0.118), black, axis='Y', n=10)
    p.box((0.01, 0.03, 0.03), (0, -0.08, 0.145), black)
    # A curved magazine, in two pieces.
    p.box((0.034, 0.05, 0.1), (0, -0.14, -0.04), black, rot=(10, 0, 0))
    p.box((0.034, 0.05, 0.09), (0, -0.16, -0.125), black, rot=(26, 0, 0))
    p.box((0.032, 0.05, 0.11), (0, 0.035, -0.045), black, rot=(-14, 0, 0))
    p.box((0.008, 0.05, 0.008), (0, -0.03, -0.03), black)
    p.hexa([(-0.02, 0.09, -0.02), (0.02, 0.09, -0.02), (0.025, 0.42, -0.09), (-0.025, 0.42, -0.09),
            (-0.02, 0.09, 0.075), (0.02, 0.09, 0.075), (0.025, 0.42, 0.06), (-0.025, 0.42, 0.06)],
           body)
    p.box((0.05, 0.02, 0.16), (0, 0.43, -0.015), black)
    p.box((0.006, 0.01, 0.025), (0, -0.78, 0.08), metal)
    p.finish(top)
    empty('Muzzle', (0, -0.83, 0.055), top)


def rocket_launcher():
    top = root('RocketLauncher')
    tube = mat('LauncherTube', '66743f')
    dark = mat('LauncherDark', '3a4228')
    black = mat('GunBlack', BLACK)
    warhead = mat('Warhead', 'd23b2a')
    band = mat('LauncherBand', 'e0c040')
    p = Part('RocketLauncherMesh')
    z = 0.11
    p.cyl(0.065, 1.0, (0, -0.05, z), tube, axis='Y', n=12)
    p.cyl(0.075, 0.08, (0, -0.52, z), dark, axis='Y', n=12)
    p.cyl(0.075, 0.06, (0, 0.2, z), dark, axis='Y', n=12)
    p.cyl(0.068, 0.03, (0, -0.3, z), band, axis='Y', n=12)
    p.cyl(0.065, 0.12, (0, 0.5, z), dark, axis='Y', n=12, radius2=0.09)
    # The rocket's nose shows at the front.
    p.cyl(0.055, 0.16, (0, -0.62, z), warhead, axis='Y', n=12, radius2=0.012, rot=(90, 0, 0))
    p.box((0.03, 0.05, 0.1), (0, 0.0, z - 0.1), black, rot=(-10, 0, 0))
    p.box((0.03, 0.05, 0.09), (0, -0.28, z - 0.1), black, rot=(8, 0, 0))
    p.box((0.008, 0.05, 0.008), (0, -0.04, z - 0.085), black)
    p.box((0.05, 0.12, 0.06), (0.085, -0.2, z + 0.03), black)
    p.cyl(0.02, 0.01, (0.085, -0.265, z + 0.03), mat('ScopeLens', '3fb6ff'), axis='Y', n=8)
    p.transform(Matrix.Translation((0, 0, -z + 0.1)))
    p.finish(top)
    empty('Muzzle', (0, -0.71, 0.1), top)


def _gun(name, build, about):
    return Model(name, build, about, ground=False, front='Muzzle',
                 nodes_about={'Muzzle': 'end of the barrel; its forward is the barrel\'s'})


MODELS = [
    _gun('gun_pistol', pistol, 'Pistol: a silver slide on a black frame, wooden grip.'),
    _gun('gun_smg', smg, 'Submachine gun: dark grey with an orange-tipped magazine and a wire '
         'stock.'),
    _gun('gun_shotgun', shotgun, 'Pump shotgun: long steel barrel, wooden pump and stock.'),
    _gun('gun_rifle', rifle, 'Rifle: olive body, scope with a blue lens, curved magazine.'),
    _gun('gun_rocket', rocket_launcher, 'Rocket launcher: olive tube on the shoulder with a red '
         'rocket nose, yellow band and a side sight.'),
]
